#pragma once

#include <optional>
#include <string>

#include "control/control_panel.h"
#include "engine/swarm_state.h"

namespace corvane {

class ControlPanel;

struct FieldError {
    Control field;
    std::string message;  // names the field by its label and says what it needs
};

struct ParsedFields {
    std::optional<SwarmParams> params;  // set when every field converted
    std::optional<FieldError> error;    // the first field that did not
};

// Reads and converts the entry fields in Set Para.'s order. funType is
// copied from current, the rest comes from the fields. No locale: the key
// filters only let '.' through.
ParsedFields parseFields(const ControlPanel& panel, const SwarmParams& current);

}  // namespace corvane
