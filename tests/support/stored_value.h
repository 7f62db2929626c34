#pragma once

#include <limits>

#include "control/control_panel.h"
#include "engine/swarm_state.h"

namespace corvane {

// The parameter a numeric field fills, widened to a double; NaN for any
// other control. Written out here rather than read from the program's field
// table, so that a test of that table does not lean on it.
inline double storedValue(const SwarmParams& p, Control field) {
    switch (field) {
        case Control::PopSizeText:
            return p.popSize;
        case Control::DimensionText:
            return p.dimension;
        case Control::InertiaWText:
            return p.inertiaW;
        case Control::MaxVText:
            return p.maxV;
        case Control::MaxIterText:
            return p.maxIter;
        case Control::MaxPText:
            return p.maxP;
        case Control::MinErrorText:
            return p.minError;
        case Control::GloLocText:
            return p.gloLoc;
        default:
            return std::numeric_limits<double>::quiet_NaN();
    }
}

}  // namespace corvane
