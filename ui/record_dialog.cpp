/*
 * Runs one modal dialog for a recording's file and size, and turns the answer into a RecordChoice
 * or nothing. The offer decides the second row: a landscape gets an editable list of sizes, read
 * back as text through typedSize(), and a plot gets a fixed list of scales, read back by position.
 * The file name is whatever the line holds at the end, typed or browsed.
 */
#include "ui/record_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <array>

#include "output/animation_encoder.h"

namespace corvane {

namespace {

// The order carries the meaning: the scale returned is the chosen index plus one, so an entry
// moved or inserted changes what is recorded.
constexpr std::array<const char*, 3> kScales{"The plot at its size", "The plot at twice its size",
                                             "The plot at three times its size"};

// "Animations (*.gif *.webm *.mp4)", from the writer's table.
QString animationFilter() {
    QString patterns;
    for (const AnimationFormat& format : animationFormats()) {
        patterns +=
            (patterns.isEmpty() ? "*" : " *") +
            QString::fromUtf8(format.suffix.data(), static_cast<qsizetype>(format.suffix.size()));
    }
    return QStringLiteral("Animations (%1)").arg(patterns);
}

}  // namespace

std::optional<QSize> typedSize(const QString& text) {
    // Anchored at both ends, so "1280x720 px" is no size. Five digits at most keep each side below
    // 100000, well within toInt().
    static const QRegularExpression size(
        QStringLiteral("^\\s*(\\d{1,5})\\s*[x\u00D7X]\\s*(\\d{1,5})\\s*$"));
    const QRegularExpressionMatch match = size.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QSize typed(match.captured(1).toInt(), match.captured(2).toInt());
    // The pattern lets zeros through: "0x720" matches and is turned away here.
    if (typed.width() < 1 || typed.height() < 1) {
        return std::nullopt;
    }
    return typed;
}

std::optional<RecordChoice> askWithRecordDialog(QWidget& parent, const RecordOffer& offer) {
    const QString& proposed = offer.proposed;
    QDialog dialog(&parent);
    dialog.setWindowTitle(QStringLiteral("Record Animation"));
    auto* name = new QLineEdit(proposed, &dialog);
    name->setAccessibleName(QStringLiteral("File name"));
    auto* browse = new QPushButton(QStringLiteral("&Browse..."), &dialog);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(name, 1);
    fileRow->addWidget(browse);
    auto* what = new QComboBox(&dialog);
    if (offer.landscape) {
        // Editable: a size typed in as WxH.
        what->setEditable(true);
        // The first item added becomes the current text, so accepting the dialog unchanged takes
        // the window's own size.
        for (const QSize size : {offer.windowSize, QSize(1280, 720), QSize(1920, 1080)}) {
            what->addItem(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
        }
    } else {
        for (const char* scale : kScales) {
            what->addItem(QString::fromUtf8(scale));
        }
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Record"));
    auto* form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("&File:"), fileRow);
    form->addRow(QStringLiteral("&What:"), what);
    form->addRow(buttons);
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&dialog, name] {
        const QString chosen = QFileDialog::getSaveFileName(
            &dialog, QStringLiteral("Record Animation"), name->text(), animationFilter());
        // A cancelled file dialog returns an empty string, which must not wipe the name already
        // there.
        if (!chosen.isEmpty()) {
            name->setText(chosen);
        }
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted || name->text().isEmpty()) {
        return std::nullopt;
    }
    if (offer.landscape) {
        // Text that is no size, such as "800", ends like a cancel: the dialog has closed by now
        // and is not shown again.
        const std::optional<QSize> size = typedSize(what->currentText());
        if (!size) {
            return std::nullopt;
        }
        return RecordChoice{name->text(), 1, *size};
    }
    return RecordChoice{name->text(), what->currentIndex() + 1, {}};
}

}  // namespace corvane
