#include "ui/window_layout.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <limits>

#include "tests/support/window_test.h"
#include "ui/plot_widget.h"

namespace corvane {
namespace {

class Layout : public testing::WindowTest {};

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString shownText(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        return edit->text();
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        return button->text();
    }
    return {};
}

// The twip-to-pixel conversion, against numbers worked out by hand.
TEST(LayoutTable, TwipsBecomeLogicalPixelsAtFifteenPerPixel) {
    EXPECT_EQ(pixelRect(rowOf(Item::PopSizeText).twips), QRect(80, 8, 53, 19));
    EXPECT_EQ(pixelRect(rowOf(Item::Label1).twips), QRect(0, 0, 60, 27));
    EXPECT_EQ(pixelRect(rowOf(Item::picSwarm1).twips), QRect(8, 112, 337, 313));
    EXPECT_EQ(pixelRect(rowOf(Item::cmdHelp).twips), QRect(472, 448, 81, 29));
    EXPECT_EQ(clientPixelSize(), QSize(564, 490));
}

TEST_F(Layout, EveryControlMatchesTheLayoutAtLoad) {
    for (const ItemRow& row : kWindowLayout) {
        SCOPED_TRACE(std::string(row.name));
        QWidget* w = widget(row.item);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), qs(row.name));
        EXPECT_EQ(w->geometry(), pixelRect(row.twips));
        EXPECT_EQ(w->toolTip(), qs(row.tooltip));
        EXPECT_EQ(w->isEnabled(), row.enabledAtLoad);
        EXPECT_EQ(shownText(w), captionOf(row));
        if (auto* label = qobject_cast<QLabel*>(w)) {
            EXPECT_EQ(label->alignment(), row.alignment);
            EXPECT_TRUE(label->wordWrap());
            EXPECT_TRUE(label->autoFillBackground());
            EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
        }
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            EXPECT_EQ(edit->alignment(), row.alignment);
            // No length limit; Qt's default would cut at 32767.
            EXPECT_EQ(edit->maxLength(), std::numeric_limits<int>::max());
        }
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            EXPECT_FALSE(button->autoDefault());
            EXPECT_FALSE(button->isDefault());
        }
    }
}

TEST_F(Layout, LabelsFillWithTheirSystemColours) {
    struct Row {
        Item item;
        QColor colour;
    };
    const QPalette& palette = window().palette();
    const Row rows[] = {
        {Item::Label1, palette.color(QPalette::Button)},
        {Item::Label13, palette.color(QPalette::Button)},
        {Item::Label14, QColor(kInactiveBorder)},
        {Item::Label10, QColor(kInactiveBorder)},
        {Item::Label_fun, palette.color(QPalette::HighlightedText)},
        {Item::Label_bfit, palette.color(QPalette::HighlightedText)},
    };
    const QImage shot = window().grab().toImage();
    for (const Row& row : rows) {
        SCOPED_TRACE(widget(row.item)->objectName().toStdString());
        // A corner pixel: the captions start further in.
        const QPoint corner = widget(row.item)->geometry().bottomRight() - QPoint(1, 1);
        EXPECT_EQ(shot.pixelColor(corner * shot.devicePixelRatio()), row.colour);
    }
    const QPoint margin(2, 480);
    EXPECT_EQ(shot.pixelColor(margin * shot.devicePixelRatio()), QColor(kActiveBorder));
}

TEST_F(Layout, WindowIsAFixedPlainWindowWithOnlyACloseBox) {
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Corvane"));
    EXPECT_EQ(window().size(), QSize(564, 490));
    EXPECT_EQ(window().minimumSize(), window().maximumSize());
    const Qt::WindowFlags flags = window().windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(qobject_cast<QDialog*>(&window()), nullptr);

    // Esc closes a dialog, not this window.
    QTest::keyClick(widget(Item::cmdStart), Qt::Key_Escape);
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(quitCalls_, 0);
}

TEST_F(Layout, ListOffersTheFiveFunctionsWithNoneChosen) {
    auto* list = get<QListWidget>(Item::List_fun);
    const QStringList entries{"Sphere", "Rosenbrock", "Generalized Rastrigrin",
                              "Generalized Griewank", "Shaffer F6"};
    const int codes[] = {0, 1, 2, 3, 6};
    ASSERT_EQ(list->count(), entries.size());
    for (int row = 0; row < list->count(); ++row) {
        EXPECT_EQ(list->item(row)->text(), entries[row]);
        EXPECT_EQ(list->item(row)->data(Qt::UserRole).toInt(), codes[row]);
    }
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_FALSE(list->isSortingEnabled());
    EXPECT_TRUE(get<QLabel>(Item::Label_fun)->text().isEmpty());
    EXPECT_EQ(window().params().funType, -1);
}

TEST_F(Layout, TimerIsPreciseAtFiftyMillisecondsAndStopped) {
    EXPECT_EQ(window().timer().interval(), 50);
    EXPECT_EQ(window().timer().timerType(), Qt::PreciseTimer);
    EXPECT_FALSE(window().timer().isActive());
}

TEST_F(Layout, PlotShowsButtonFaceBeforeTheFirstRun) {
    auto* plot = get<PlotWidget>(Item::picSwarm1);
    EXPECT_EQ(plot->frameShadow(), QFrame::Sunken);
    const QImage shot = plot->grab().toImage();
    const QPoint centre = plot->rect().center() * shot.devicePixelRatio();
    EXPECT_EQ(shot.pixelColor(centre), window().palette().color(QPalette::Button));
}

TEST_F(Layout, EveryCaptionFitsItsBoxInTheWindowFont) {
    const QFont font = window().font();
    for (const ItemRow& row : kWindowLayout) {
        SCOPED_TRACE(std::string(row.name));
        EXPECT_EQ(widget(row.item)->font(), font);
        EXPECT_TRUE(captionFits(row, font));
    }
    // "Popu. Size" wraps past the leading blanks onto the second line,
    // beside the population field, and that line is not cut off.
    const QFontMetrics metrics(font);
    const QRect box = widget(Item::Label1)->geometry();
    const QRect text =
        metrics.boundingRect(QRect(0, 0, box.width(), 1000), Qt::TextWordWrap | kLabelAlign,
                             captionOf(rowOf(Item::Label1)));
    EXPECT_GE(text.height(), 2 * metrics.lineSpacing());
    EXPECT_LE(text.height(), box.height());
    EXPECT_GT(box.top() + metrics.lineSpacing(), widget(Item::PopSizeText)->geometry().top());
}

std::vector<QString> tabRound(bool forward) {
    std::vector<QString> visited;
    const QWidget* start = QApplication::focusWidget();
    for (int step = 0; step < 40; ++step) {
        QWidget* focused = QApplication::focusWidget();
        visited.push_back(focused != nullptr ? focused->objectName() : QStringLiteral("(none)"));
        QTest::keyClick(focused, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        if (QApplication::focusWidget() == start) {
            break;
        }
    }
    visited.push_back(QApplication::focusWidget()->objectName());
    return visited;
}

TEST_F(Layout, FocusStartsOnSetParaAndTabSkipsDisabledControls) {
    EXPECT_EQ(focusName(), QStringLiteral("cmdStart"));
    const std::vector<QString> expected{
        "cmdStart",      "picSwarm1",    "cmdExit",      "cmdHelp",  "PopSizeText",
        "DimensionText", "GloLocText",   "MinErrorText", "MaxVText", "MaxPText",
        "MaxIterText",   "InertiaWText", "OutFileText",  "List_fun", "cmdStart",
    };
    EXPECT_EQ(tabRound(true), expected);
}

TEST_F(Layout, TabVisitsEveryEnabledControlInLayoutOrder) {
    for (const Item item : kTabOrder) {
        widget(item)->setEnabled(true);
    }
    const std::vector<QString> expected{
        "cmdStart", "cmdSwarm",    "picSwarm1",     "cmdPause",    "cmdStop",      "cmdExit",
        "cmdHelp",  "PopSizeText", "DimensionText", "GloLocText",  "MinErrorText", "MaxVText",
        "MaxPText", "MaxIterText", "InertiaWText",  "OutFileText", "List_fun",     "cmdStart",
    };
    EXPECT_EQ(tabRound(true), expected);

    std::vector<QString> backwards(expected.rbegin(), expected.rend());
    EXPECT_EQ(tabRound(false), backwards);
}

}  // namespace
}  // namespace corvane
