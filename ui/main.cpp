#include <QApplication>

#include <iostream>
#include <string_view>
#include <vector>

#include "output/write_signals.h"
#include "ui/command_line.h"
#include "ui/frm_swarm.h"
#include "ui/program_identity.h"
#include "ui/worker_wait.h"

int main(int argc, char* argv[]) {
    // Answered before QApplication exists, which needs a display.
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (const auto status = corvane::answerCommandLine(arguments, std::cout)) {
        return *status;
    }

    // The answers above need no workers, so only a window restarts for them.
    corvane::restartWithPassiveWorkers(argv);
    // A results file that fails must give a message, not end the program.
    corvane::ignoreWriteSignals();
    QApplication app(argc, argv);
    corvane::identifyApplication();

    corvane::FrmSwarm window([] { QApplication::quit(); });
    window.show();
    // Without a window manager nothing activates the window, and the focus
    // on Set Para. would stay unseen.
    window.activateWindow();
    return QApplication::exec();
}
