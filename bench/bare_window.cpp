// A bare Qt window of Corvane's size: shown, and gone once it is on screen.
// The yardstick for start-up time and memory.
//
//   bare_window           nothing in it
//   bare_window --label   one line of text, so Qt's font system is loaded
//                         as it is for any window with text

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <string_view>

#include "bench/first_expose.h"
#include "ui/window_layout.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.setFixedSize(corvane::clientPixelSize());
    if (argc > 1 && std::string_view(argv[1]) == "--label") {
        new QLabel(QStringLiteral("Popu. Size"), &window);
    }
    const corvane::bench::FirstExpose exposed(
        window, [] { QTimer::singleShot(0, qApp, [] { QApplication::quit(); }); });
    window.show();
    return QApplication::exec();
}
