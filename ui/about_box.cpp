/*
 * Builds the program's description and shows it in a modal information box, then activates the
 * parent's top-level window again.
 */
#include "ui/about_box.h"

#include <QMessageBox>
#include <QWidget>

#include "ui/program_identity.h"

namespace corvane {

QString aboutText() {
    // Both values go in through a single arg() call, so a percent sign in the name is not taken
    // for a place marker.
    return QStringLiteral(
               "%1 %2\n\n"
               "Particle swarm optimisation looks for the minimum of a function with a swarm "
               "of particles, each pulled towards the best point it has found itself and the "
               "best point found by its neighbours.\n\n"
               "Type the parameters, pick a function from the list, press Set Para. and then "
               "Run to watch the swarm move; Pause, Stop and Exit control the run.")
        .arg(programName(), programVersion());
}

void showAboutBox(QWidget* parent) {
    // Titled like every other box the program shows.
    QMessageBox box(QMessageBox::Information, programName(), aboutText(), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("AboutBox"));
    // Blocks until the box is closed, so box can live on the stack.
    box.exec();
    // Without a window manager nothing hands the activation back.
    if (parent != nullptr) {
        parent->window()->activateWindow();
    }
}

}  // namespace corvane
