#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <Qt>

#include <array>
#include <cstddef>
#include <string_view>

#include "control/control_panel.h"
#include "control/entry_fields.h"

class QWidget;

namespace corvane {

// Every control of the window, in the order of kWindowLayout.
enum class Item {
    Label1,
    PopSizeText,
    Label2,
    DimensionText,
    Label3,
    GloLocText,
    Label4,
    MinErrorText,
    Label5,
    MaxVText,
    Label6,
    MaxPText,
    Label7,
    MaxIterText,
    Label8,
    InertiaWText,
    Label11,
    OutFileText,
    Label9,
    List_fun,
    picSwarm1,
    Label14,
    Label_fun,
    Label10,
    Label_gen,
    Label12,
    Label_binx,
    Label13,
    Label_bfit,
    cmdStart,
    cmdSwarm,
    cmdPause,
    cmdStop,
    cmdExit,
    cmdHelp,
};

inline constexpr std::size_t kItemCount = static_cast<std::size_t>(Item::cmdHelp) + 1;

// The built window's widgets, indexed by Item.
using ItemWidgets = std::array<QWidget*, kItemCount>;

enum class Kind { label, textField, listBox, picture, button };

// Labels are opaque; the background names the palette colour they fill with.
enum class Background { none, buttonFace, inactiveBorder, highlightText };

// A rectangle in twips, the unit the layout was drawn in.
struct TwipRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct ItemRow {
    Item item;
    std::string_view name;
    Kind kind;
    TwipRect twips;
    std::string_view text;  // caption of a label or button, default of a field
    std::string_view tooltip;
    Qt::Alignment alignment;
    bool enabledAtLoad;
    Background background;
    // For assistive technology, where no caption names the control.
    std::string_view accessibleName{};
    // What assistive technology tells of the control, where its tooltip
    // does not say it.
    std::string_view accessibleDescription{};
    // Blanks before a label's caption: Label1's push "Popu. Size" onto its
    // second line, beside the population field.
    int indent = 0;
};

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kClientWidthTwips = 8460;
inline constexpr int kClientHeightTwips = 7344;

inline constexpr Qt::Alignment kLabelAlign = Qt::AlignLeft | Qt::AlignTop;
inline constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
inline constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
inline constexpr Qt::Alignment kCentre = Qt::AlignCenter;

// The window, control by control. The entry fields' names, default texts and
// labels come from kEntryFields and the list's entries from
// kBenchmarkFunctions; this table adds where each control sits and how it
// looks.
// clang-format off
inline constexpr std::array<ItemRow, kItemCount> kWindowLayout{{
    {Item::Label1, "Label1", Kind::label, {1, 1, 900, 400},
     entryField(Control::PopSizeText).label, "", kLabelAlign, true, Background::buttonFace, {}, {},
     29},
    {Item::PopSizeText, entryField(Control::PopSizeText).objectName, Kind::textField,
     {1200, 120, 800, 288}, entryField(Control::PopSizeText).defaultText, "Number of Agents",
     kRight, true, Background::none},
    {Item::Label2, "Label2", Kind::label, {2160, 120, 900, 240},
     entryField(Control::DimensionText).label, "", kLabelAlign, true, Background::buttonFace},
    {Item::DimensionText, entryField(Control::DimensionText).objectName, Kind::textField,
     {3240, 120, 800, 288}, entryField(Control::DimensionText).defaultText,
     "Dimension of the problem space", kRight, true, Background::none},
    {Item::Label3, "Label3", Kind::label, {4200, 120, 900, 240},
     entryField(Control::GloLocText).label, "", kLabelAlign, true, Background::buttonFace},
    {Item::GloLocText, entryField(Control::GloLocText).objectName, Kind::textField,
     {5280, 120, 800, 288}, entryField(Control::GloLocText).defaultText, "Global/Local",
     kRight, true, Background::none},
    {Item::Label4, "Label4", Kind::label, {6240, 120, 900, 240},
     entryField(Control::MinErrorText).label, "", kLabelAlign, true, Background::buttonFace},
    {Item::MinErrorText, entryField(Control::MinErrorText).objectName, Kind::textField,
     {7320, 120, 800, 288}, entryField(Control::MinErrorText).defaultText, "Minimum error",
     kRight, true, Background::none},
    {Item::Label5, "Label5", Kind::label, {120, 600, 900, 240},
     entryField(Control::MaxVText).label, "", kLabelAlign, true, Background::buttonFace},
    {Item::MaxVText, entryField(Control::MaxVText).objectName, Kind::textField,
     {1200, 600, 800, 288}, entryField(Control::MaxVText).defaultText, "Maximum velocity",
     kRight, true, Background::none},
    {Item::Label6, "Label6", Kind::label, {2160, 600, 900, 240},
     entryField(Control::MaxPText).label, "", kLabelAlign, true, Background::buttonFace},
    {Item::MaxPText, entryField(Control::MaxPText).objectName, Kind::textField,
     {3240, 600, 800, 288}, entryField(Control::MaxPText).defaultText, "Maximum position",
     kRight, true, Background::none},
    {Item::Label7, "Label7", Kind::label, {4200, 600, 900, 240},
     entryField(Control::MaxIterText).label, "", kLabelAlign, true, Background::buttonFace},
    {Item::MaxIterText, entryField(Control::MaxIterText).objectName, Kind::textField,
     {5280, 600, 800, 288}, entryField(Control::MaxIterText).defaultText,
     "Maximum number of generations", kRight, true, Background::none},
    {Item::Label8, "Label8", Kind::label, {6240, 600, 900, 252},
     entryField(Control::InertiaWText).label, "", kLabelAlign, true, Background::buttonFace},
    {Item::InertiaWText, entryField(Control::InertiaWText).objectName, Kind::textField,
     {7320, 600, 800, 288}, entryField(Control::InertiaWText).defaultText, "Inertia weight",
     kRight, true, Background::none},
    {Item::Label11, "Label11", Kind::label, {120, 1080, 900, 240},
     entryField(Control::OutFileText).label, "", kLabelAlign, true, Background::buttonFace},
    {Item::OutFileText, entryField(Control::OutFileText).objectName, Kind::textField,
     {1200, 1080, 2835, 288}, entryField(Control::OutFileText).defaultText, "Output file name",
     kLeft, true, Background::none},
    {Item::Label9, "Label9", Kind::label, {4200, 1080, 900, 240},
     "Fun. Type", "", kLabelAlign, true, Background::buttonFace},
    {Item::List_fun, "List_fun", Kind::listBox, {5280, 1080, 2895, 816},
     "", "", kLeft, true, Background::none},
    {Item::picSwarm1, "picSwarm1", Kind::picture, {120, 1680, 5055, 4695},
     "", "Initialization", kLeft, true, Background::buttonFace, "Swarm plot",
     "The swarm in the plane of its first two coordinates, ten times enlarged around the "
     "centre of the search space: red dots are particles, yellow dots neighbourhood bests, "
     "the white dot the global best."},
    {Item::Label14, "Label14", Kind::label, {5520, 2760, 1155, 255},
     "Function Type:", "", kLabelAlign, true, Background::inactiveBorder},
    {Item::Label_fun, "Label_fun", Kind::label, {5760, 3120, 2385, 300},
     "", "", kLabelAlign, true, Background::highlightText},
    {Item::Label10, "Label10", Kind::label, {5520, 3720, 1005, 255},
     "Generation:", "", kLabelAlign, true, Background::inactiveBorder},
    {Item::Label_gen, "Label_gen", Kind::label, {5745, 4080, 2385, 300},
     "", "", kLabelAlign, true, Background::highlightText},
    {Item::Label12, "Label12", Kind::label, {5520, 4680, 1005, 255},
     "Best Particle:", "", kLabelAlign, true, Background::buttonFace},
    {Item::Label_binx, "Label_binx", Kind::label, {5745, 5040, 2385, 300},
     "", "", kLabelAlign, true, Background::highlightText},
    {Item::Label13, "Label13", Kind::label, {5520, 5640, 1005, 255},
     "Best Fitness:", "", kLabelAlign, true, Background::buttonFace},
    {Item::Label_bfit, "Label_bfit", Kind::label, {5745, 6000, 2385, 300},
     "", "", kLabelAlign, true, Background::highlightText},
    {Item::cmdStart, "cmdStart", Kind::button, {240, 6720, 1215, 435},
     "Set Para.", "", kCentre, true, Background::none},
    {Item::cmdSwarm, "cmdSwarm", Kind::button, {1560, 6720, 1335, 435},
     "Run", "", kCentre, false, Background::none},
    {Item::cmdPause, "cmdPause", Kind::button, {3000, 6720, 1215, 435},
     "Pause", "", kCentre, false, Background::none},
    {Item::cmdStop, "cmdStop", Kind::button, {4440, 6720, 1215, 435},
     "Stop", "", kCentre, false, Background::none},
    {Item::cmdExit, "cmdExit", Kind::button, {5760, 6720, 1215, 435},
     "Exit", "", kCentre, true, Background::none},
    {Item::cmdHelp, "cmdHelp", Kind::button, {7080, 6720, 1215, 435},
     "About", "", kCentre, true, Background::none},
}};
// clang-format on

// The Tab key's round, from Set Para. back to it.
inline constexpr std::array<Item, 17> kTabOrder{
    Item::cmdStart,     Item::cmdSwarm, Item::picSwarm1,   Item::cmdPause,      Item::cmdStop,
    Item::cmdExit,      Item::cmdHelp,  Item::PopSizeText, Item::DimensionText, Item::GloLocText,
    Item::MinErrorText, Item::MaxVText, Item::MaxPText,    Item::MaxIterText,   Item::InertiaWText,
    Item::OutFileText,  Item::List_fun,
};

// The item of each Control, in Control's order.
inline constexpr std::array<Item, 16> kControlItems{
    Item::cmdStart,    Item::cmdSwarm,     Item::cmdPause,    Item::cmdStop,
    Item::cmdExit,     Item::cmdHelp,      Item::PopSizeText, Item::DimensionText,
    Item::GloLocText,  Item::MinErrorText, Item::MaxVText,    Item::MaxPText,
    Item::MaxIterText, Item::InertiaWText, Item::OutFileText, Item::List_fun,
};

constexpr const ItemRow& rowOf(Item item) { return kWindowLayout[static_cast<std::size_t>(item)]; }

// A label without a caption of its own shows a value: the function, the
// generation, the best particle and its fitness.
constexpr bool isDisplay(const ItemRow& row) { return row.kind == Kind::label && row.text.empty(); }

// A label's or button's caption, or a field's default text.
QString captionOf(const ItemRow& row);

// What assistive technology calls a control: its row's accessibleName, or
// else, for a field, the list or a display, the caption of the label just
// before it in the table, the one beside it in the window. Empty for buttons
// and plain labels: Qt names them by their caption and follows it when it
// changes (Pause becomes Continue...).
QString accessibleNameOf(Item item);

Item itemOf(Control control);
Item itemOf(Display display);

int twipsToPixels(int twips);
QRect pixelRect(const TwipRect& twips);
QSize clientPixelSize();

// The window's one font: the base family at the largest pixel size at which
// every caption, default text and list entry fits its box.
QFont fittedFont(const QFont& base);

// Whether the text of a label or button fits its box in this font.
bool captionFits(const ItemRow& row, const QFont& font);

}  // namespace corvane
