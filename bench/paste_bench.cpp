// A long paste through the real window: the text goes onto the clipboard,
// Ctrl+V puts it into a number field and Set Para. answers. Prints, for
// each field and length, the median of five tries of the paste, of Set
// Para. up to its box on screen, and of Set Para. up to the box closed
// (the press handled to its end), and what the box said, cut short.
//
//   QT_QPA_PLATFORM=offscreen paste_bench
//   xvfb-run -a paste_bench          (or any X display in DISPLAY)
//
// The goal is an answer well under a second for a million characters.

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "ui/frm_swarm.h"
#include "ui/program_identity.h"
#include "ui/window_start.h"

namespace corvane::bench {
namespace {

struct Paste {
    const char* name;
    const char* field;
    QString (*text)(int length);
};

QString junk(int length) { return QStringLiteral("4x").repeated(length / 2); }
QString digits(int length) { return {length, QLatin1Char('9')}; }
QString zerosThenOne(int length) {
    return QStringLiteral("0.") + QString(length - 3, QLatin1Char('0')) + QLatin1Char('1');
}

constexpr Paste kPastes[]{
    {"junk in Popu. Size", "PopSizeText", junk},
    {"digits in Popu. Size", "PopSizeText", digits},
    {"digits in Min Error", "MinErrorText", digits},
    {"0.000...1 in Inertia Wei.", "InertiaWText", zerosThenOne},
};
constexpr int kLengths[]{1'000, 100'000, 1'000'000};
constexpr int kTries = 5;

struct Timing {
    double pasteMs;
    double shownMs;
    double answeredMs;
    QString message;
};

template <class T>
T* child(FrmSwarm& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        std::fprintf(stderr, "paste_bench: the window has no %s\n", name);
        std::exit(2);
    }
    return found;
}

double milliseconds(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

Timing tryOnce(FrmSwarm& window, const Paste& paste, int length) {
    Timing timing{};
    QApplication::clipboard()->setText(paste.text(length));
    auto* edit = child<QLineEdit>(window, paste.field);
    const QString before = edit->text();
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    timing.pasteMs = milliseconds(clock);

    // The box's own event loop runs this once it is up.
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        timing.shownMs = milliseconds(clock);
        timing.message = box->text();
        box->accept();
    });
    poll.start();
    clock.restart();
    QTest::mouseClick(child<QPushButton>(window, "cmdStart"), Qt::LeftButton);
    timing.answeredMs = milliseconds(clock);
    poll.stop();
    // An accepted Set Para. goes back to idle for the next try.
    if (auto* stop = child<QPushButton>(window, "cmdStop"); stop->isEnabled()) {
        QTest::mouseClick(stop, Qt::LeftButton);
    }
    edit->setText(before);
    return timing;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void measure(FrmSwarm& window, const Paste& paste, int length) {
    std::vector<double> pastes;
    std::vector<double> shown;
    std::vector<double> answered;
    QString message;
    for (int k = 0; k < kTries; ++k) {
        const Timing t = tryOnce(window, paste, length);
        pastes.push_back(t.pasteMs);
        shown.push_back(t.shownMs);
        answered.push_back(t.answeredMs);
        message = t.message;
    }
    const bool accepted = message.isEmpty();
    const QString said = accepted ? QStringLiteral("(accepted)") : message;
    const QString shownText =
        accepted ? QStringLiteral("-") : QString::number(median(shown), 'f', 1);
    std::printf("%-28s %9d %10.1f %10s %12.1f  %s\n", paste.name, length, median(pastes),
                qPrintable(shownText), median(answered),
                qPrintable(said.size() > 70 ? said.left(67) + QStringLiteral("...") : said));
    std::fflush(stdout);
}

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
    corvane::prepareForWindow();
    using namespace corvane::bench;
    QApplication app(argc, argv);
    corvane::identifyApplication();
    corvane::FrmSwarm window([] {});
    corvane::showWindow(window);
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "paste_bench: the window was never shown\n");
        return 2;
    }
    auto* list = child<QListWidget>(window, "List_fun");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());

    std::printf("platform %s, median of %d tries, milliseconds\n\n",
                qPrintable(QGuiApplication::platformName()), kTries);
    std::printf("%-28s %9s %10s %10s %12s  %s\n", "paste", "chars", "paste", "box shown",
                "box closed", "message");
    for (const Paste& paste : kPastes) {
        for (const int length : kLengths) {
            measure(window, paste, length);
        }
    }
    return 0;
}
