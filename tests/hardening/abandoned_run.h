#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/controller_rig.h"

namespace corvane::hardening {

// A Run that could not start: idle as after Stop, with the message for it,
// the focus on Popu. Size, no timer and the plot as the last run left it.
inline void expectRunAbandoned(const ControllerRig& rig, const std::string& message) {
    ASSERT_EQ(rig.panel.messages.size(), 1U);
    EXPECT_EQ(rig.panel.messages.front(), message);
    EXPECT_EQ(rig.panel.focus, Control::PopSizeText);
    for (const Control control : fakes::kAllControls) {
        const bool on = control != Control::cmdSwarm && control != Control::cmdPause;
        EXPECT_EQ(rig.panel.enabled.at(control), on) << fakes::controlName(control);
    }
    EXPECT_EQ(snapshot(rig.flags), (FlagsSnapshot{1, 0, 0, 1}));
    EXPECT_FALSE(rig.panel.timerEnabled);
    EXPECT_TRUE(rig.surface.backgrounds.empty()) << "the plot keeps the last run";
}

}  // namespace corvane::hardening
