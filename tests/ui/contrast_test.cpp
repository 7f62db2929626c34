#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include <iostream>
#include <string>

#include "tests/support/palette_schemes.h"
#include "tests/support/window_test.h"
#include "ui/palette_colours.h"

namespace corvane {
namespace {

using testing::kSchemes;
using testing::measuredContrast;
using testing::Scheme;

class Contrast : public testing::WindowTest, public ::testing::WithParamInterface<Scheme> {
protected:
    void SetUp() override {
        saved_ = QApplication::palette();
        QApplication::setPalette(GetParam().palette());
        WindowTest::SetUp();
    }
    void TearDown() override {
        WindowTest::TearDown();
        QApplication::setPalette(saved_);
    }

    QPalette saved_;
};

TEST_P(Contrast, EveryCaptionFieldTextAndDisplayValueReadsAtAA) {
    // Forty generations of Sphere: every display shows a value, and the
    // swarm has gathered in the plot.
    chooseFunction(0);
    focusAndType(Item::MinErrorText, QStringLiteral("0"));
    focusAndType(Item::MaxIterText, QStringLiteral("40"));
    const QString defaultFile = field(Item::OutFileText)->text();
    field(Item::OutFileText)->setFocus(Qt::OtherFocusReason);
    field(Item::OutFileText)->setText(resultsPath());
    const testing::ModalCloser closer;
    ASSERT_TRUE(runToTheEnd());
    // The grab is kept as the look's screenshot (docs/screenshot-dark.png is
    // the dark one), so it shows the usual file name, not the scratch path.
    field(Item::OutFileText)->setText(defaultFile);
    // No field has the focus, so none shows its focus frame.
    widget(Item::cmdStart)->setFocus(Qt::OtherFocusReason);
    QTest::qWait(20);

    const QImage shot = window().grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Beside the test program, so no run leaves it in a source folder.
    shot.save(QStringLiteral("%1/contrast-%2.png")
                  .arg(QCoreApplication::applicationDirPath(), QLatin1String(GetParam().name)));
    ASSERT_EQ(shot.devicePixelRatio(), 1.0);
    int measured = 0;
    for (const ItemRow& row : kWindowLayout) {
        const bool caption = row.kind == Kind::label || row.kind == Kind::button;
        if (!(caption || row.kind == Kind::textField) || !widget(row.item)->isEnabled()) {
            continue;
        }
        // Inside frames and the buttons' bevels, which are no text.
        const int inset = row.kind == Kind::label ? 0 : 4;
        const QRect box = widget(row.item)->geometry().adjusted(inset, inset, -inset, -inset);
        const double ratio = measuredContrast(shot, box);
        EXPECT_GE(ratio, kReadableContrast)
            << row.name << " in the " << GetParam().name << " palette";
        // The table of measured ratios, for the record.
        std::cout << GetParam().name << ' ' << row.name << ' ' << ratio << '\n';
        ++measured;
    }
    EXPECT_GT(measured, 0);
}

INSTANTIATE_TEST_SUITE_P(Palettes, Contrast, ::testing::ValuesIn(kSchemes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ContrastRatio, FollowsWcag) {
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(QColor("#777777"), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(contrastRatio(QColor("#308cc6"), Qt::white), 3.69, 0.01);
    EXPECT_NEAR(contrastRatio(QColor("#123456"), QColor("#123456")), 1.0, 1e-9);
}

}  // namespace
}  // namespace corvane
