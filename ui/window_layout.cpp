/*
 * Turns the layout table, kept in twips, into what the widgets need: pixel rectangles, captions,
 * accessible names and one font for the whole window. Lookups use an enum's value as an index, so
 * checks at compile time guard the table's order and the place of the naming labels. fittedFont()
 * tries fonts from large to small and asks captionFits() about the rows, which measures each row's
 * text against its pixel box.
 */
#include "ui/window_layout.h"

#include <QFontMetrics>
#include <QString>

#include <cmath>
#include <string_view>

#include "engine/benchmarks.h"
#include "engine/param_ranges.h"

namespace corvane {

namespace {

constexpr bool rowsInItemOrder() {
    for (std::size_t i = 0; i < kWindowLayout.size(); ++i) {
        if (static_cast<std::size_t>(kWindowLayout[i].item) != i) {
            return false;
        }
    }
    return true;
}
static_assert(rowsInItemOrder(), "rowOf indexes the layout by Item");

// True for PopSizeText, which shows no caption; false for picSwarm1, whose row brings its own
// name.
constexpr bool namedByItsLabel(const ItemRow& row) {
    return row.accessibleName.empty() &&
           (row.kind == Kind::textField || row.kind == Kind::listBox || isDisplay(row));
}

// Every control that takes its name from the row before it has a captioned
// label there.
constexpr bool namingLabelsInPlace() {
    // The test for row 0 comes first, so i - 1 never wraps around. A display does not count as a
    // naming label, having no caption to lend.
    for (std::size_t i = 0; i < kWindowLayout.size(); ++i) {
        if (namedByItsLabel(kWindowLayout[i]) &&
            (i == 0 || kWindowLayout[i - 1].kind != Kind::label ||
             isDisplay(kWindowLayout[i - 1]))) {
            return false;
        }
    }
    return true;
}
static_assert(namingLabelsInPlace(), "a field, the list or a display follows its label");
// Compares the count, List_fun's value plus one against the 16 items; the order inside
// kControlItems is kept by hand.
static_assert(static_cast<std::size_t>(Control::List_fun) + 1 == kControlItems.size(),
              "one item per Control, in the same order");

// Room the style takes inside a box: frames, margins, a list's scroll bar.
constexpr int kFieldPadding = 8;
// Paddings are pixels for both sides together, added once to the text's width or height.
constexpr int kButtonPadding = 8;
constexpr int kListPadding = 24;
constexpr int kFieldVerticalPadding = 6;

constexpr int kLargestFontPx = 12;
constexpr int kSmallestFontPx = 7;

// The widest text a display label is given at run time.
QString widestDisplayText(Item item) {
    // Length is counted in UTF-8 bytes, as no font is at hand here; of equally long captions the
    // first stays.
    if (item == Item::Label_fun) {
        QString widest;
        std::size_t longest = 0;
        for (const auto& function : kBenchmarkFunctions) {
            if (function.caption.size() > longest) {
                longest = function.caption.size();
                widest = QString::fromUtf8(function.caption);
            }
        }
        return widest;
    }
    if (item == Item::Label_bfit) {
        return QStringLiteral("-8.88888888888888E-308");
    }
    return QString::number(kMaxIterRange.high);  // the most generations
}

bool wrappedTextFits(const QString& text, const QRect& box, const QFont& font) {
    const QFontMetrics metrics(font);
    // Wraps at the box's width but leaves ten times its height, so text with too many lines comes
    // out too tall, and a single word too long for a line comes out too wide.
    const QRect needed = metrics.boundingRect(QRect(0, 0, box.width(), 10 * box.height()),
                                              Qt::TextWordWrap | kLabelAlign, text);
    return needed.width() <= box.width() && needed.height() <= box.height();
}

}  // namespace

Item itemOf(Control control) { return kControlItems[static_cast<std::size_t>(control)]; }

Item itemOf(Display display) {
    switch (display) {
        case Display::Label_gen:
            return Item::Label_gen;
        case Display::Label_binx:
            return Item::Label_binx;
        case Display::Label_bfit:
            return Item::Label_bfit;
    }
    // Reached only by a value that none of the cases names.
    return Item::Label_gen;
}

QString accessibleNameOf(Item item) {
    const ItemRow& row = rowOf(item);
    if (!row.accessibleName.empty()) {
        return QString::fromUtf8(row.accessibleName);
    }
    // The row before exists and is a captioned label, as namingLabelsInPlace() proved: List_fun
    // gets Label9's "Fun. Type".
    if (namedByItsLabel(row)) {
        // Label1's leading blanks only push its words onto the second line.
        return captionOf(kWindowLayout[static_cast<std::size_t>(item) - 1]).simplified();
    }
    return {};
}

QString captionOf(const ItemRow& row) {
    return QString(row.indent, u' ') + QString::fromUtf8(row.text);
}

// Rounds to the nearest pixel: 400 twips are 26.67 and become 27, 288 are 19.2 and become 19.
int twipsToPixels(int twips) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}

// Sizes are rounded apart from positions, so fields of 800 twips are all 53 pixels wide wherever
// they stand.
QRect pixelRect(const TwipRect& twips) {
    return {twipsToPixels(twips.left), twipsToPixels(twips.top), twipsToPixels(twips.width),
            twipsToPixels(twips.height)};
}

QSize clientPixelSize() {
    return {twipsToPixels(kClientWidthTwips), twipsToPixels(kClientHeightTwips)};
}

bool captionFits(const ItemRow& row, const QFont& font) {
    const QRect box = pixelRect(row.twips);
    const QFontMetrics metrics(font);
    const auto width = [&metrics](std::string_view text) {
        return metrics.horizontalAdvance(QString::fromUtf8(text));
    };
    switch (row.kind) {
        case Kind::label:
            return wrappedTextFits(isDisplay(row) ? widestDisplayText(row.item) : captionOf(row),
                                   box, font);
        case Kind::button:
            return width(row.text) + kButtonPadding <= box.width() &&
                   metrics.height() + kFieldVerticalPadding <= box.height();
        // Measures the default text, not what is typed later. A field 288 twips high has 19
        // pixels, which leaves 13 for the font's line.
        case Kind::textField:
            return width(row.text) + kFieldPadding <= box.width() &&
                   metrics.height() + kFieldVerticalPadding <= box.height();
        // Only the width counts, since a list scrolls through entries that do not fit its height.
        case Kind::listBox:
            for (const auto& function : kBenchmarkFunctions) {
                if (width(function.listEntry) + kListPadding > box.width()) {
                    return false;
                }
            }
            return true;
        case Kind::picture:
            return true;
    }
    return true;
}

QFont fittedFont(const QFont& base) {
    QFont font = base;
    // Each size is tried at normal width, then semi-condensed, before the next smaller one: 12, 12
    // narrowed, 11 and so on. The first that fits every row wins.
    for (int pixels = kLargestFontPx; pixels >= kSmallestFontPx; --pixels) {
        // A slightly narrower face often keeps the larger size readable.
        for (const int stretch : {int{QFont::Unstretched}, int{QFont::SemiCondensed}}) {
            font.setPixelSize(pixels);
            font.setStretch(stretch);
            bool fits = true;
            for (const auto& row : kWindowLayout) {
                fits = fits && captionFits(row, font);
            }
            if (fits) {
                return font;
            }
        }
    }
    // Nothing fitted, and the loop left the font semi-condensed. The smallest size at normal width
    // is returned all the same, so a caller cannot take the result as proof that every text fits.
    font.setStretch(QFont::Unstretched);
    font.setPixelSize(kSmallestFontPx);
    return font;
}

}  // namespace corvane
