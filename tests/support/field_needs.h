/*
 * Gives tests one shared table from each text field's control to the opening words its rejection
 * message must have, so that expectations do not depend on the program's own wording.
 */
#pragma once

#include <map>
#include <string>

#include "control/control_panel.h"

namespace corvane {

// The start of every message about a field's value, written out by hand:
// "<label> needs <requirement>".
inline const std::map<Control, std::string>& fieldNeeds() {
    // Built on the first call and shared by later ones. Being const it has at() but no operator[],
    // so looking up a control without an entry throws instead of adding an empty text.
    static const std::map<Control, std::string> needs{
        {Control::PopSizeText, "Popu. Size needs a whole number from 1 to 32766"},
        {Control::DimensionText, "Dimension needs a whole number from 2 to 32766"},
        {Control::InertiaWText, "Inertia Wei. needs a finite number"},
        {Control::MaxVText, "Max. Vel. needs a number greater than 0 and no larger than 1E+30"},
        {Control::MaxIterText, "Max. No. Iter needs a whole number from 1 to 32767"},
        {Control::MaxPText, "Max. Pos. needs a number greater than 0 and no larger than 1E+30"},
        {Control::MinErrorText, "Min Error needs a finite number"},
        {Control::GloLocText,
         "Glo/Loc needs 0 for the whole swarm, or a neighbourhood size no larger than Popu. Size "
         "(an odd size counts as the even number below it)"},
        {Control::OutFileText, "Output File needs the name of a file"},
    };
    return needs;
}

}  // namespace corvane
