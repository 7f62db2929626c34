#include "ui/window_start.h"

#include "output/write_signals.h"
#include "ui/frm_swarm.h"

namespace corvane {

void prepareForWindow() {
    // A results file that fails must give a message, not end the program.
    ignoreWriteSignals();
}

void showWindow(FrmSwarm& window) {
    window.show();
    // Without a window manager nothing activates the window, and the focus
    // on Set Para. would stay unseen.
    window.activateWindow();
}

}  // namespace corvane
