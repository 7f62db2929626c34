#include <QApplication>
#include <QIcon>

#include "output/write_signals.h"
#include "ui/about_box.h"
#include "ui/frm_swarm.h"

int main(int argc, char* argv[]) {
    // A results file that fails must give a message, not end the program.
    corvane::ignoreWriteSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(corvane::programName());
    QApplication::setApplicationVersion(corvane::programVersion());
    // The desktop matches the window to its entry by this id, and Wayland
    // finds the window's icon through the entry.
    QGuiApplication::setDesktopFileName(corvane::applicationId());
    QApplication::setWindowIcon(QIcon::fromTheme(corvane::applicationId()));

    corvane::FrmSwarm window([] { QApplication::quit(); });
    window.show();
    // Without a window manager nothing activates the window, and the focus
    // on Set Para. would stay unseen.
    window.activateWindow();
    return QApplication::exec();
}
