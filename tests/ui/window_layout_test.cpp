/*
 * Checks the built window against its intended layout: geometry, texts, colours, fonts, window
 * flags, the function list, the timer and the Tab order. Expected positions are written in twips
 * and turned into pixels at fifteen to one, while colours are read from a grabbed picture and
 * compared with the palette in force. Apart from the plain conversion test, each test starts from
 * a newly opened window, so what one changes, such as enabling buttons, doesn't reach the next.
 * The Tab tests share a helper that walks the focus round once and records the names it meets.
 */
#include "ui/window_layout.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <string_view>
#include <utility>

#include "tests/support/palette_schemes.h"
#include "tests/support/window_test.h"
#include "ui/plot_widget.h"

namespace corvane {
namespace {

// Adds nothing to the fixture; it gives these tests their suite name and a window each.
class Layout : public testing::WindowTest {};

// Tries each kind of widget that shows a text. The list and the plot match none and give a null
// string, which compares equal to the empty text in their rows.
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
    // 1200, 120, 800 and 288 twips divide to 80, 8, 53.33 and 19.2, so the last two round down.
    EXPECT_EQ(pixelRect(rowOf(Item::PopSizeText).twips), QRect(80, 8, 53, 19));
    // Here 400 twips are 26.67 pixels and round up to 27, while the offset of 1 twip rounds to 0:
    // the nearest pixel is taken, not the one below.
    EXPECT_EQ(pixelRect(rowOf(Item::Label1).twips), QRect(0, 0, 60, 27));
    EXPECT_EQ(pixelRect(rowOf(Item::picSwarm1).twips), QRect(8, 112, 337, 313));
    EXPECT_EQ(pixelRect(rowOf(Item::cmdHelp).twips), QRect(472, 448, 81, 29));
    EXPECT_EQ(clientPixelSize(), QSize(564, 490));
}

// The window at load, control by control, as the layout was drawn: left,
// top, width and height in twips, the text, the tooltip and whether the
// control is enabled. Written out by hand, not taken from the tables the
// window is built from.
TEST_F(Layout, EveryControlMatchesTheLayoutAtLoad) {
    struct Row {
        const char* name;
        std::array<int, 4> twips;
        const char* text;
        const char* tooltip;
        bool enabled;
    };
    const Row rows[] = {
        // 29 blanks, then the words.
        {"Label1", {1, 1, 900, 400}, "                             Popu. Size", "", true},
        {"PopSizeText", {1200, 120, 800, 288}, "40", "Number of Agents", true},
        {"Label2", {2160, 120, 900, 240}, "Dimension", "", true},
        {"DimensionText", {3240, 120, 800, 288}, "2", "Dimension of the problem space", true},
        {"Label3", {4200, 120, 900, 240}, "Glo/Loc", "", true},
        {"GloLocText", {5280, 120, 800, 288}, "0", "Global/Local", true},
        {"Label4", {6240, 120, 900, 240}, "Min Error", "", true},
        {"MinErrorText", {7320, 120, 800, 288}, "0.00001", "Minimum error", true},
        {"Label5", {120, 600, 900, 240}, "Max. Vel.", "", true},
        {"MaxVText", {1200, 600, 800, 288}, "10", "Maximum velocity", true},
        {"Label6", {2160, 600, 900, 240}, "Max. Pos.", "", true},
        {"MaxPText", {3240, 600, 800, 288}, "100", "Maximum position", true},
        {"Label7", {4200, 600, 900, 240}, "Max. No. Iter", "", true},
        {"MaxIterText", {5280, 600, 800, 288}, "2000", "Maximum number of generations", true},
        {"Label8", {6240, 600, 900, 252}, "Inertia Wei.", "", true},
        {"InertiaWText", {7320, 600, 800, 288}, "0.9", "Inertia weight", true},
        {"Label11", {120, 1080, 900, 240}, "Output File", "", true},
        {"OutFileText", {1200, 1080, 2835, 288}, "psoutfil.txt", "Output file name", true},
        {"Label9", {4200, 1080, 900, 240}, "Fun. Type", "", true},
        {"List_fun", {5280, 1080, 2895, 816}, "", "", true},
        {"picSwarm1", {120, 1680, 5055, 4695}, "", "Initialization", true},
        {"Label14", {5520, 2760, 1155, 255}, "Function Type:", "", true},
        {"Label_fun", {5760, 3120, 2385, 300}, "", "", true},
        {"Label10", {5520, 3720, 1005, 255}, "Generation:", "", true},
        {"Label_gen", {5745, 4080, 2385, 300}, "", "", true},
        {"Label12", {5520, 4680, 1005, 255}, "Best Particle:", "", true},
        {"Label_binx", {5745, 5040, 2385, 300}, "", "", true},
        {"Label13", {5520, 5640, 1005, 255}, "Best Fitness:", "", true},
        {"Label_bfit", {5745, 6000, 2385, 300}, "", "", true},
        {"cmdStart", {240, 6720, 1215, 435}, "Set Para.", "", true},
        {"cmdSwarm", {1560, 6720, 1335, 435}, "Run", "", false},
        {"cmdPause", {3000, 6720, 1215, 435}, "Pause", "", false},
        {"cmdStop", {4440, 6720, 1215, 435}, "Stop", "", false},
        {"cmdExit", {5760, 6720, 1215, 435}, "Exit", "", true},
        {"cmdHelp", {7080, 6720, 1215, 435}, "About", "", true},
    };
    // Does its own rounding instead of calling pixelRect, so a mistake there can't hide in both
    // the window and the expected value.
    const auto pixels = [](int twips) { return static_cast<int>(std::lround(twips / 15.0)); };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Looked up by object name, so the names are part of what is checked; a missing one ends
        // the test before the pointer is used.
        auto* w = window().findChild<QWidget*>(QString::fromLatin1(row.name));
        ASSERT_NE(w, nullptr);
        const auto [left, top, width, height] = row.twips;
        // Position and size are rounded separately, not the right and bottom edges. Label8's
        // height of 252 twips is 16.8 pixels and becomes 17, where its neighbours' 240 give 16.
        EXPECT_EQ(w->geometry(), QRect(pixels(left), pixels(top), pixels(width), pixels(height)));
        EXPECT_EQ(shownText(w), QString::fromLatin1(row.text));
        EXPECT_EQ(w->toolTip(), QString::fromLatin1(row.tooltip));
        EXPECT_EQ(w->isEnabled(), row.enabled);
        if (auto* label = qobject_cast<QLabel*>(w)) {
            EXPECT_EQ(label->alignment(), Qt::AlignLeft | Qt::AlignTop);
            EXPECT_TRUE(label->wordWrap());
            EXPECT_TRUE(label->autoFillBackground());
            EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
        }
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // The file name is the one field aligned left; the numbers stand at the right.
            const bool left = std::string_view(row.name) == "OutFileText";
            EXPECT_EQ(edit->alignment(),
                      (left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
            // No length limit; Qt's default would cut at 32767.
            EXPECT_EQ(edit->maxLength(), std::numeric_limits<int>::max());
        }
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            // With neither flag set, Return pressed in a field has no default button to set off.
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
        {Item::Label14, palette.color(QPalette::Midlight)},
        {Item::Label10, palette.color(QPalette::Midlight)},
        {Item::Label_fun, palette.color(QPalette::HighlightedText)},
        {Item::Label_bfit, palette.color(QPalette::HighlightedText)},
    };
    // The picture is in device pixels, so each logical point is multiplied by the ratio before it
    // is looked up: at ratio 2, (58, 25) is read at (116, 50).
    const QImage shot = window().grab().toImage();
    for (const Row& row : rows) {
        SCOPED_TRACE(widget(row.item)->objectName().toStdString());
        // A corner pixel: the captions start further in.
        const QPoint corner = widget(row.item)->geometry().bottomRight() - QPoint(1, 1);
        // Compares the #rrggbb names, which leave out alpha and how the colour is stored.
        EXPECT_EQ(shot.pixelColor(corner * shot.devicePixelRatio()).name(), row.colour.name());
    }
    // Bare ground: the lowest buttons end at 477 pixels down and the leftmost of them starts at 16
    // across, so no control covers this point. Moving a control over it would break the test.
    const QPoint margin(2, 480);
    EXPECT_EQ(shot.pixelColor(margin * shot.devicePixelRatio()).name(),
              palette.color(QPalette::Midlight).name());
}

// The ground, and the labels drawn on the classic border colour, under each
// scheme: the midlight in a light one, the window colour where the scheme
// is dark (a dark scheme's midlight is a raised grey, qt6ct's "darker" has
// #5e5c5b over a #222020 ground) or no text reads on its midlight.
TEST_F(Layout, TheGroundIsTheMidlightInALightSchemeAndTheWindowColourInADarkOne) {
    const std::pair<const char*, QPalette::ColorRole> rows[] = {
        {"default", QPalette::Midlight},
        {"dark", QPalette::Window},
        {"high_contrast", QPalette::Window},
        {"darker", QPalette::Window},
    };
    for (const auto& row : rows) {
        const std::string_view name = row.first;
        const QPalette::ColorRole role = row.second;
        SCOPED_TRACE(name);
        const auto* scheme = std::ranges::find_if(testing::kSchemes, [&](const testing::Scheme& s) {
            return std::string_view(s.name) == name;
        });
        // Guards the dereference below against a name that isn't in the table.
        ASSERT_NE(scheme, std::end(testing::kSchemes));
        // Named so that it lives until the end of this pass; an unnamed temporary would be gone
        // before the window is grabbed.
        const testing::SchemeInForce inForce(*scheme);
        // Lets events already queued be handled before the palette is read and the picture taken.
        QCoreApplication::processEvents();
        const QPalette& palette = window().palette();
        // Read from the window's palette afresh in each pass, since the scheme has just changed
        // it.
        const QString ground = palette.color(role).name();
        const QImage shot = window().grab().toImage();
        const QPoint margin(2, 480);
        EXPECT_EQ(shot.pixelColor(margin * shot.devicePixelRatio()).name(), ground);
        // These two labels are filled with the ground's own colour and must follow it, or they
        // would stand out as boxes.
        for (const Item item : {Item::Label14, Item::Label10}) {
            const QPoint corner = widget(item)->geometry().bottomRight() - QPoint(1, 1);
            EXPECT_EQ(shot.pixelColor(corner * shot.devicePixelRatio()).name(), ground)
                << widget(item)->objectName().toStdString();
        }
        // The rest keep their roles.
        const QPoint button = widget(Item::Label1)->geometry().bottomRight() - QPoint(1, 1);
        EXPECT_EQ(shot.pixelColor(button * shot.devicePixelRatio()).name(),
                  palette.color(QPalette::Button).name());
    }
}

TEST_F(Layout, WindowIsAFixedPlainWindowWithOnlyACloseBox) {
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Corvane"));
    EXPECT_EQ(window().size(), QSize(564, 490));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(window().minimumSize(), window().maximumSize());
    const Qt::WindowFlags flags = window().windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(qobject_cast<QDialog*>(&window()), nullptr);

    // Esc closes a dialog, not this window.
    QTest::keyClick(widget(Item::cmdStart), Qt::Key_Escape);
    EXPECT_TRUE(window().isVisible());
    // Visible alone isn't enough: the quit callback must not have been called either.
    EXPECT_EQ(quitCalls_, 0);
}

TEST_F(Layout, ListOffersTheFiveFunctionsWithNoneChosen) {
    auto* list = get<QListWidget>(Item::List_fun);
    // Must hold before the loop, which uses each list row as an index into the table.
    ASSERT_EQ(list->count(), static_cast<int>(kBenchmarkFunctions.size()));
    for (int row = 0; row < list->count(); ++row) {
        const BenchmarkFunction& function = kBenchmarkFunctions.at(static_cast<std::size_t>(row));
        EXPECT_EQ(list->item(row)->text(), QString::fromUtf8(function.listEntry));
        // Each entry carries its function's code as data, so the code can be had from the entry
        // without counting rows.
        EXPECT_EQ(list->item(row)->data(Qt::UserRole).toInt(), static_cast<int>(function.code));
    }
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    // Sorting would move the entries away from the table's order, and a row number would then mean
    // another function.
    EXPECT_FALSE(list->isSortingEnabled());
    EXPECT_TRUE(get<QLabel>(Item::Label_fun)->text().isEmpty());
    // -1 stands for no function chosen; the list starts without a selection.
    EXPECT_EQ(window().params().funType, -1);
}

TEST_F(Layout, TimerIsExactAtFiftyMillisecondsAndStopped) {
    EXPECT_EQ(window().timer().objectName(), QStringLiteral("Timer1"));
    EXPECT_EQ(window().timer().interval(), 50);
    EXPECT_TRUE(window().timer().isExact()) << "Qt's millisecond timer stands in";
    // Opening the window must not start the ticks.
    EXPECT_FALSE(window().timer().isActive());
}

TEST_F(Layout, PlotShowsButtonFaceBeforeTheFirstRun) {
    auto* plot = get<PlotWidget>(Item::picSwarm1);
    EXPECT_EQ(plot->frameShadow(), QFrame::Sunken);
    // Grabs the plot alone, so the point below is in the plot's own coordinates, not the window's.
    const QImage shot = plot->grab().toImage();
    const QPoint centre = plot->rect().center() * shot.devicePixelRatio();
    EXPECT_EQ(shot.pixelColor(centre), window().palette().color(QPalette::Button));
}

TEST_F(Layout, EveryCaptionFitsItsBoxInTheWindowFont) {
    const QFont font = window().font();
    for (const ItemRow& row : kWindowLayout) {
        SCOPED_TRACE(std::string(row.name));
        // The fit below is measured in the window's font and says nothing about a control that
        // draws in another.
        EXPECT_EQ(widget(row.item)->font(), font);
        EXPECT_TRUE(captionFits(row, font));
    }
    // "Popu. Size" wraps past the leading blanks onto the second line,
    // beside the population field, and that line is not cut off.
    const QFontMetrics metrics(font);
    const QRect box = widget(Item::Label1)->geometry();
    // The box's width makes the text wrap as it does in the label, while the height of 1000 leaves
    // room to measure lines that would run past the box.
    const QRect text =
        metrics.boundingRect(QRect(0, 0, box.width(), 1000), Qt::TextWordWrap | kLabelAlign,
                             captionOf(rowOf(Item::Label1)));
    EXPECT_GE(text.height(), 2 * metrics.lineSpacing());
    EXPECT_LE(text.height(), box.height());
    // The second line must start below the field's top at 8. With the box 27 high, a line spacing
    // from 9 to 13 can meet these checks: 13 gives 26 for two lines, 14 already gives 28.
    EXPECT_GT(box.top() + metrics.lineSpacing(), widget(Item::PopSizeText)->geometry().top());
}

// Notes the focused name before each key press and once more at the end, so a full round has the
// starting control at both ends: 14 controls give 15 names. It starts from wherever the focus is.
std::vector<QString> tabRound(bool forward) {
    std::vector<QString> visited;
    const QWidget* start = QApplication::focusWidget();
    // The limit ends a round that never gets back to its start; the overlong list then fails the
    // comparison instead of hanging the test.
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

// The Run, Pause and Stop buttons are disabled at load, so their names are missing from the
// expected round.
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
    // Enables the three buttons skipped at load, which brings the round to 17 controls and 18
    // names.
    for (const Item item : kTabOrder) {
        widget(item)->setEnabled(true);
    }
    const std::vector<QString> expected{
        "cmdStart", "cmdSwarm",    "picSwarm1",     "cmdPause",    "cmdStop",      "cmdExit",
        "cmdHelp",  "PopSizeText", "DimensionText", "GloLocText",  "MinErrorText", "MaxVText",
        "MaxPText", "MaxIterText", "InertiaWText",  "OutFileText", "List_fun",     "cmdStart",
    };
    EXPECT_EQ(tabRound(true), expected);

    // The forward round ended on cmdStart, so the backward one starts there as well, and the
    // reversed list begins and ends with that name.
    std::vector<QString> backwards(expected.rbegin(), expected.rend());
    EXPECT_EQ(tabRound(false), backwards);
}

}  // namespace
}  // namespace corvane
