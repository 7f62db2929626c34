// Starts the program as ui/main.cpp does and reports when its window is
// first on screen, then quits; the shipped program itself never quits on
// its own.
//
//   corvane_launcher              start-up only
//   corvane_launcher --run P D N  then a run at the window's defaults but
//                                 for population P and dimension D, on
//                                 Sphere, stopped after N generations

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/first_expose.h"
#include "ui/frm_swarm.h"
#include "ui/program_identity.h"
#include "ui/window_start.h"

namespace {

struct RunRequest {
    QString popSize;
    QString dimension;
    int generations = 0;
};

// Keys as typed, through the fields' filters; no test library is linked, so
// the program's start-up is measured with the libraries it really loads.
void type(corvane::FrmSwarm& window, const char* name, const QString& text) {
    auto* field = window.findChild<QLineEdit*>(QString::fromLatin1(name));
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
}

void click(corvane::FrmSwarm& window, const char* name) {
    window.findChild<QPushButton*>(QString::fromLatin1(name))->click();
}

// A box means the run was refused or failed: say so rather than wait on it.
void failOnBoxes() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        const auto* box = qobject_cast<QMessageBox*>(modal);
        std::fprintf(stderr, "corvane_launcher: the window showed \"%s\"\n",
                     qPrintable(box != nullptr ? box->text() : modal->windowTitle()));
        std::exit(2);
    }
}

// Sphere at the window's defaults but for the size; Stop after the
// generations asked for, then quit. The watch starts first, so a box that
// Set Para. or Run opens is seen from inside its own loop.
void startRun(corvane::FrmSwarm& window, const RunRequest& request) {
    auto* watch = new QTimer(&window);
    QObject::connect(watch, &QTimer::timeout, &window, [&window, watch, request] {
        failOnBoxes();
        auto* generation = window.findChild<QLabel*>(QStringLiteral("Label_gen"));
        if (generation->text().toInt() >= request.generations) {
            watch->stop();
            click(window, "cmdStop");
            QApplication::quit();
        }
    });
    watch->start(5);
    type(window, "PopSizeText", request.popSize);
    type(window, "DimensionText", request.dimension);
    window.findChild<QListWidget*>(QStringLiteral("List_fun"))->setCurrentRow(0);
    click(window, "cmdStart");
    click(window, "cmdSwarm");
}

}  // namespace

int main(int argc, char* argv[]) {
    corvane::prepareForWindow();
    QApplication app(argc, argv);
    corvane::identifyApplication();

    RunRequest request;
    if (argc == 5 && std::string(argv[1]) == "--run") {
        request = {QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                   std::atoi(argv[4])};
    }
    // A run's report goes to a folder of its own.
    std::unique_ptr<QTemporaryDir> folder;
    if (request.generations > 0) {
        folder = std::make_unique<QTemporaryDir>();
        if (!folder->isValid() || !QDir::setCurrent(folder->path())) {
            return 2;
        }
    }

    corvane::FrmSwarm window([] { QApplication::quit(); });
    const corvane::bench::FirstExpose exposed(window, [&window, request] {
        QTimer::singleShot(0, &window, [&window, request] {
            if (request.generations > 0) {
                startRun(window, request);
            } else {
                QApplication::quit();
            }
        });
    });
    // Nothing here may wait for ever: a launch that never shows its window
    // fails the measurement instead.
    QTimer::singleShot(120000, &window, [] {
        std::fprintf(stderr, "corvane_launcher: gave up after two minutes\n");
        std::exit(3);
    });
    corvane::showWindow(window);
    return QApplication::exec();
}
