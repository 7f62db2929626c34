#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "control/control_panel.h"
#include "engine/param_ranges.h"
#include "engine/swarm_state.h"

namespace corvane {

// Which typed characters a field admits: digits; digits and the decimal
// point; anything.
enum class KeyFilter { digits, decimal, none };

// What a field's value must be, in the words its messages use. The bounds
// are the engine's.
struct Requirement {
    enum class Kind { wholeNumber, finiteNumber, limitedPositive, neighbourhood, fileName };
    Kind kind;
    WholeRange range{};  // for a whole number
};

// One entry field of the window, with everything the program knows of it
// except where it sits and how it looks.
struct EntryField {
    Control id;
    std::string_view objectName;
    std::string_view label;   // the caption beside the field
    std::string_view option;  // the command line's name for it, after "--"
    std::string_view defaultText;
    ParamMember member;  // what Set Para. fills from it
    KeyFilter filter;
    bool arrowKeys;  // Up sets "1", Down sets "0"
    // Worded per field as users know them, even where "number" and
    // "integer" do not match the field's type.
    std::string_view emptyMessage;
    Requirement requirement;
};

using RequirementKind = Requirement::Kind;

// The nine fields in Set Para.'s reading order, which is the order a
// message names the first fault in.
// clang-format off
inline constexpr std::array<EntryField, 9> kEntryFields{{
    {Control::PopSizeText, "PopSizeText", "Popu. Size", "population", "40",
     &SwarmParams::popSize, KeyFilter::digits, false, "Please enter a positive integer here",
     {RequirementKind::wholeNumber, kPopSizeRange}},
    {Control::DimensionText, "DimensionText", "Dimension", "dimension", "2",
     &SwarmParams::dimension, KeyFilter::digits, false, "Please enter positive number here",
     {RequirementKind::wholeNumber, kDimensionRange}},
    {Control::InertiaWText, "InertiaWText", "Inertia Wei.", "inertia", "0.9",
     &SwarmParams::inertiaW, KeyFilter::decimal, false, "Please enter a numeric value here",
     {RequirementKind::finiteNumber}},
    {Control::MaxVText, "MaxVText", "Max. Vel.", "max-velocity", "10",
     &SwarmParams::maxV, KeyFilter::decimal, false, "Please enter positive integer here",
     {RequirementKind::limitedPositive}},
    {Control::MaxIterText, "MaxIterText", "Max. No. Iter", "max-iterations", "2000",
     &SwarmParams::maxIter, KeyFilter::digits, false, "Please enter positive integer here",
     {RequirementKind::wholeNumber, kMaxIterRange}},
    {Control::MaxPText, "MaxPText", "Max. Pos.", "max-position", "100",
     &SwarmParams::maxP, KeyFilter::decimal, false, "Please enter positive number here",
     {RequirementKind::limitedPositive}},
    {Control::MinErrorText, "MinErrorText", "Min Error", "min-error", "0.00001",
     &SwarmParams::minError, KeyFilter::decimal, false, "Please enter a numeric value here",
     {RequirementKind::finiteNumber}},
    {Control::GloLocText, "GloLocText", "Glo/Loc", "neighbourhood", "0",
     &SwarmParams::gloLoc, KeyFilter::digits, true, "Please enter either 0(global) or 1(local) here",
     {RequirementKind::neighbourhood}},
    {Control::OutFileText, "OutFileText", "Output File", "output", "psoutfil.txt",
     &SwarmParams::outFile, KeyFilter::none, false, "Please enter a result file name here",
     {RequirementKind::fileName}},
}};
// clang-format on

// The field with this id; the id must be one of the nine.
constexpr const EntryField& entryField(Control id) {
    return *std::ranges::find(kEntryFields, id, &EntryField::id);
}

// Where the field stands in kEntryFields, for arrays kept in its order.
constexpr std::size_t entryIndex(Control id) {
    return static_cast<std::size_t>(&entryField(id) - kEntryFields.data());
}

// The field that fills this parameter.
constexpr const EntryField& entryField(const ParamMember& member) {
    return *std::ranges::find(kEntryFields, member, &EntryField::member);
}

// Whether a typed character passes; the code is taken as a signed 16-bit
// value, so control characters and the upper half of the 16-bit range pass.
bool passes(KeyFilter filter, std::int16_t code);

}  // namespace corvane
