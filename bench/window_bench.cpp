// The real window, driven through its own widgets, with its real 50 ms
// timer: generations per second and the time spent inside one tick
// (generation, drawing into the plot's image and the repaint that follows).
//
//   QT_QPA_PLATFORM=offscreen window_bench
//   xvfb-run -a window_bench          (or any X display in DISPLAY)
//
// Nothing in the window is changed: the application's notify() times the
// events that deliver the timer's ticks and the window's repaints as they
// pass.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "ui/frm_swarm.h"
#include "ui/program_identity.h"
#include "ui/window_start.h"

namespace corvane::bench {
namespace {

// Times, at the outermost level of event delivery, every event that
// delivers a tick of the generation timer (the whole tick handler: the
// timer's socket notifier reporting its timerfd, or the timer event of the
// QTimer that stands in for it, both children of the timer) and every
// repaint of the window
// until the next one, and adds them up per tick. The end of each tick
// handler is kept too: the window re-arms its timer there, so the next tick
// is due one interval later.
class TimingApplication final : public QApplication {
public:
    using QApplication::QApplication;

    void watch(const QObject* timer, const QObject* window) {
        timer_ = timer;
        window_ = window;
        ticks_.clear();
        tickStarts_.clear();
        tickEnds_.clear();
    }

    void unwatch() {
        timer_ = nullptr;
        window_ = nullptr;
    }

    const std::vector<double>& tickMs() const { return ticks_; }
    const std::vector<qint64>& tickStartsNs() const { return tickStarts_; }
    const std::vector<qint64>& tickEndsNs() const { return tickEnds_; }

    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_ > 0 || timer_ == nullptr) {
            return QApplication::notify(receiver, event);
        }
        const bool tick = receiver->parent() == timer_ &&
                          (event->type() == QEvent::SockAct || event->type() == QEvent::Timer);
        const bool repaint = receiver == window_ && event->type() == QEvent::UpdateRequest;
        if (!tick && !repaint) {
            return QApplication::notify(receiver, event);
        }
        if (tick) {
            tickStarts_.push_back(clock_.nsecsElapsed());
            ticks_.push_back(0.0);
        }
        const qint64 start = clock_.nsecsElapsed();
        ++depth_;
        const bool handled = QApplication::notify(receiver, event);
        --depth_;
        const qint64 end = clock_.nsecsElapsed();
        if (tick) {
            tickEnds_.push_back(end);
        }
        if (!ticks_.empty()) {
            ticks_.back() += static_cast<double>(end - start) / 1e6;
        }
        return handled;
    }

    void startClock() { clock_.start(); }

private:
    const QObject* timer_ = nullptr;
    const QObject* window_ = nullptr;
    int depth_ = 0;
    QElapsedTimer clock_;
    std::vector<double> ticks_;
    std::vector<qint64> tickStarts_;
    std::vector<qint64> tickEnds_;
};

struct Scenario {
    std::string_view name;
    std::string_view popSize;
    std::string_view dimension;
    std::string_view gloLoc;
    int listRow;  // Sphere 0, Generalized Rastrigrin 2
    double goal;  // generations per second
};

constexpr int kGenerations = 200;

// The window's defaults but for these fields; the generation limit makes the
// run end by itself after kGenerations, and an error threshold of 0 keeps a
// converged swarm from ending it sooner.
constexpr Scenario kScenarios[] = {
    {"defaults, Sphere (40 x 2, global)", "40", "2", "0", 0, 19.6},
    {"Sphere, 5000 x 30, gloLoc 2", "5000", "30", "2", 0, 19.7},
    {"Rastrigin, 5000 x 30, gloLoc 2", "5000", "30", "2", 2, 19.6},
    {"Sphere, 10000 x 100, gloLoc 2", "10000", "100", "2", 0, 19.5},
    {"Rastrigin, 10000 x 100, gloLoc 2", "10000", "100", "2", 2, 19.0},
};

// A box means the run was refused or failed: say what it said and stop,
// rather than wait on it.
void failOnModalBoxes(QObject& owner) {
    auto* poll = new QTimer(&owner);
    QObject::connect(poll, &QTimer::timeout, poll, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            return;
        }
        const auto* box = qobject_cast<QMessageBox*>(modal);
        std::fprintf(stderr, "window_bench: the window showed \"%s\"\n",
                     qPrintable(box != nullptr ? box->text() : modal->windowTitle()));
        std::exit(2);
    });
    poll->start(100);
}

template <class T>
T* child(FrmSwarm& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        std::fprintf(stderr, "window_bench: the window has no %s\n", name);
        std::exit(2);
    }
    return found;
}

// Types the value as a user would: focus, select all, keys.
void type(FrmSwarm& window, const char* name, std::string_view text) {
    auto* field = child<QLineEdit>(window, name);
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    QTest::keyClicks(field, QString::fromUtf8(text));
}

void click(FrmSwarm& window, const char* name) {
    auto* button = child<QPushButton>(window, name);
    if (!button->isEnabled()) {
        std::fprintf(stderr, "window_bench: %s is not enabled\n", name);
        std::exit(2);
    }
    QTest::mouseClick(button, Qt::LeftButton);
}

void chooseFunction(FrmSwarm& window, int row) {
    auto* list = child<QListWidget>(window, "List_fun");
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

struct Result {
    int generations;
    double perSecond;
    double medianMs;
    double worstMs;
    double lateMs;  // mean, past the interval after the previous tick handler
};

// How long after it was due each tick began, on average: the start of a tick
// minus the end of the previous tick's handler and the timer's interval.
double meanLatenessMs(const std::vector<qint64>& starts, const std::vector<qint64>& ends,
                      int intervalMs) {
    if (starts.size() < 2 || ends.size() != starts.size()) {
        return 0.0;
    }
    double sumNs = 0.0;
    for (std::size_t i = 1; i < starts.size(); ++i) {
        sumNs += static_cast<double>(starts[i] - ends[i - 1]) - intervalMs * 1e6;
    }
    return sumNs / static_cast<double>(starts.size() - 1) / 1e6;
}

Result run(TimingApplication& app, FrmSwarm& window, const Scenario& scenario) {
    type(window, "PopSizeText", scenario.popSize);
    type(window, "DimensionText", scenario.dimension);
    type(window, "GloLocText", scenario.gloLoc);
    type(window, "MinErrorText", "0");
    type(window, "MaxIterText", std::to_string(kGenerations));
    chooseFunction(window, scenario.listRow);
    click(window, "cmdStart");

    app.watch(&window.timer(), &window);
    click(window, "cmdSwarm");
    // The run ends itself at the generation limit; a generous limit on the
    // wait keeps a broken run from hanging the benchmark.
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        const bool ended =
            static_cast<int>(app.tickMs().size()) >= kGenerations && !window.timer().isActive();
        if (ended || waited.elapsed() > 600000) {
            loop.quit();
        }
    });
    poll.start(20);
    loop.exec();
    poll.stop();
    // The last tick's repaint.
    QTest::qWait(100);
    app.unwatch();

    const std::vector<double>& ticks = app.tickMs();
    const std::vector<qint64>& starts = app.tickStartsNs();
    Result result{static_cast<int>(ticks.size()), 0.0, 0.0, 0.0, 0.0};
    if (ticks.size() >= 2) {
        const double seconds = static_cast<double>(starts.back() - starts.front()) / 1e9;
        result.perSecond = static_cast<double>(ticks.size() - 1) / seconds;
        result.medianMs = percentile(ticks, 0.5);
        result.worstMs = *std::max_element(ticks.begin(), ticks.end());
        result.lateMs = meanLatenessMs(starts, app.tickEndsNs(), window.timer().interval());
    }
    return result;
}

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
    // Measured as the program runs.
    corvane::prepareForWindow(argv);
    using namespace corvane::bench;
    TimingApplication app(argc, argv);
    corvane::identifyApplication();
    // The run's report goes to a file of its own, not the working folder.
    QTemporaryDir folder;
    if (!folder.isValid() || !QDir::setCurrent(folder.path())) {
        std::fprintf(stderr, "window_bench: no temporary folder\n");
        return 2;
    }
    app.startClock();
    corvane::FrmSwarm window([] {});
    corvane::showWindow(window);
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "window_bench: the window was never shown\n");
        return 2;
    }
    failOnModalBoxes(window);
    type(window, "OutFileText", "window_bench.txt");

    std::printf("platform %s, %d generations a run, the window's 50 ms timer\n\n",
                qPrintable(QGuiApplication::platformName()), kGenerations);
    std::printf("%-36s %5s %8s %11s %10s %9s %8s\n", "run", "gens", "gen/s", "median ms",
                "worst ms", "late ms", "goal");
    int missed = 0;
    for (const Scenario& scenario : kScenarios) {
        const Result r = run(app, window, scenario);
        const bool met = r.generations == kGenerations && r.perSecond >= scenario.goal;
        missed += met ? 0 : 1;
        std::printf("%-36s %5d %8.2f %11.2f %10.2f %9.3f %8.1f%s\n",
                    std::string(scenario.name).c_str(), r.generations, r.perSecond, r.medianMs,
                    r.worstMs, r.lateMs, scenario.goal, met ? "" : " MISSED");
        std::fflush(stdout);
    }
    std::printf(
        "\ntick = the timer's event (generation, dots, labels) plus the repaint after it\n"
        "late = mean time a tick began past its interval after the previous tick's handler\n");
    return missed == 0 ? 0 : 1;
}
