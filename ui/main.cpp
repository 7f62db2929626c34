#include <QApplication>

#include "ui/about_box.h"
#include "ui/frm_swarm.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(corvane::programName());
    QApplication::setApplicationVersion(corvane::programVersion());

    corvane::FrmSwarm window([] { QApplication::quit(); });
    window.show();
    // Without a window manager nothing activates the window, and the focus
    // on Set Para. would stay unseen.
    window.activateWindow();
    return QApplication::exec();
}
