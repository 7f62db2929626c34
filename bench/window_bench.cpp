// The real window, driven through its own widgets, with its real 50 ms
// timer: generations per second and the time spent inside one tick
// (showing the generation computed ahead, the labels and the repaint that
// follows). Then a liveness row: a run whose generations take a second or
// more, during which a thread of the benchmark's own posts an event every
// 5 ms and the window's handling of each is timed, up to a Stop in the
// middle of a generation. Each of them again with the landscape window open
// at 1920 x 1080, drawing its landscape as the run goes; the table once
// more with Record Animation... writing the plot as a GIF.
//
//   QT_QPA_PLATFORM=offscreen window_bench
//   xvfb-run -a window_bench          (or any X display in DISPLAY)
//   window_bench --no-liveness        (the table alone)
//   window_bench --rows=10000         (only the rows whose name holds it)
//
// Nothing in the window is changed: the application's notify() times the
// events that deliver the timer's ticks and the window's repaints as they
// pass.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "control/memory_rule.h"
#include "engine/swarm_state.h"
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
constexpr QSize kLandscapeSize{1920, 1080};

// The window's defaults but for these fields; the generation limit makes the
// run end by itself after kGenerations, and an error threshold of 0 keeps a
// converged swarm from ending it sooner.
constexpr Scenario kScenarios[] = {
    {"defaults, Sphere (40 x 2, global)", "40", "2", "0", 0, 19.85},
    {"Sphere, 5000 x 30, gloLoc 2", "5000", "30", "2", 0, 19.85},
    {"Rastrigin, 5000 x 30, gloLoc 2", "5000", "30", "2", 2, 19.85},
    {"Sphere, 10000 x 100, gloLoc 2", "10000", "100", "2", 0, 19.85},
    {"Rastrigin, 10000 x 100, gloLoc 2", "10000", "100", "2", 2, 19.85},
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
    double lateMs;     // mean, past the interval after the previous tick handler
    double handlerMs;  // mean, the tick's own event without the repaint after it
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

double meanHandlerMs(const std::vector<qint64>& starts, const std::vector<qint64>& ends) {
    if (starts.empty() || ends.size() != starts.size()) {
        return 0.0;
    }
    double sumNs = 0.0;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        sumNs += static_cast<double>(ends[i] - starts[i]);
    }
    return sumNs / static_cast<double>(starts.size()) / 1e6;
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
    Result result{static_cast<int>(ticks.size()), 0.0, 0.0, 0.0, 0.0, 0.0};
    if (ticks.size() >= 2) {
        const double seconds = static_cast<double>(starts.back() - starts.front()) / 1e9;
        result.perSecond = static_cast<double>(ticks.size() - 1) / seconds;
        result.medianMs = percentile(ticks, 0.5);
        result.worstMs = *std::max_element(ticks.begin(), ticks.end());
        result.lateMs = meanLatenessMs(starts, app.tickEndsNs(), window.timer().interval());
        result.handlerMs = meanHandlerMs(starts, app.tickEndsNs());
    }
    return result;
}

using Clock = std::chrono::steady_clock;

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// An event posted from another thread, carrying when it was posted, as a
// repaint or an input event would be.
class ProbeEvent final : public QEvent {
public:
    static QEvent::Type kind() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    explicit ProbeEvent(Clock::time_point posted) : QEvent(kind()), posted_(posted) {}
    Clock::time_point posted() const { return posted_; }

private:
    Clock::time_point posted_;
};

// Posts a probe every 5 ms from a thread of its own and keeps how long each
// waited for the window's thread to handle it.
class EventLoopProbe final : public QObject {
public:
    EventLoopProbe()
        : poster_([this](const std::stop_token& stop) {
              while (!stop.stop_requested()) {
                  QCoreApplication::postEvent(this, new ProbeEvent(Clock::now()));
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          }) {}
    ~EventLoopProbe() override {
        poster_.request_stop();
        poster_.join();
        QCoreApplication::removePostedEvents(this);
    }
    EventLoopProbe(const EventLoopProbe&) = delete;
    EventLoopProbe& operator=(const EventLoopProbe&) = delete;

    struct Wait {
        Clock::time_point handled;
        double ms;
    };

    std::vector<Wait> waits() const {
        const std::lock_guard lock(mutex_);
        return waits_;
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() != ProbeEvent::kind()) {
            return QObject::event(event);
        }
        const Clock::time_point now = Clock::now();
        const double waited = millisecondsBetween(static_cast<ProbeEvent*>(event)->posted(), now);
        const std::lock_guard lock(mutex_);
        waits_.push_back({now, waited});
        return true;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Wait> waits_;
    std::jthread poster_;
};

// Runs the event loop until done() holds, looking every millisecond.
template <class Done>
void spinUntil(const Done& done) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    poll.start(1);
    loop.exec();
}

struct Liveness {
    int popSize = 0;
    double gigabytes = 0.0;
    double firstShownS = 0.0;  // Run to generation 1 on the plot: scatter and generation
    double generationS = 0.0;  // between the generations shown after it, mean
    // How long the posted events waited: during the scatter and first
    // generation, and from then to the end.
    struct Held {
        double maxMs = 0.0;
        double p99Ms = 0.0;
        double medianMs = 0.0;
        std::size_t events = 0;
    };
    Held scattering;
    Held generating;
    double stopToIdleMs = 0.0;
    double stopToEngineIdleMs = 0.0;
};

// Generations of a second or more on 15 cores: Rastrigin 32766 x 10000
// takes about 0.75 s there.
constexpr int kLivenessDimension = 16000;
constexpr int kLivenessGenerations = 4;

// Rastrigin 32766 x 16000 ring (6.3 GB), or as many particles as the
// memory rule lets Set Para. take on this machine.
int livenessPopulation() {
    const std::uint64_t available = memoryRoomNow().value_or(corvane::MemoryRoom{}).bytes;
    int popSize = 32766;
    while (popSize > 1000 && swarmBytes(popSize, kLivenessDimension) > available / 2) {
        popSize -= 1000;
    }
    return popSize;
}

Liveness::Held heldOf(const std::vector<double>& waits) {
    Liveness::Held held;
    held.events = waits.size();
    if (!waits.empty()) {
        held.maxMs = *std::max_element(waits.begin(), waits.end());
        held.p99Ms = percentile(waits, 0.99);
        held.medianMs = percentile(waits, 0.5);
    }
    return held;
}

Liveness runLiveness(FrmSwarm& window) {
    Liveness result;
    result.popSize = livenessPopulation();
    result.gigabytes = static_cast<double>(swarmBytes(result.popSize, kLivenessDimension)) / 1e9;
    type(window, "PopSizeText", std::to_string(result.popSize));
    type(window, "DimensionText", std::to_string(kLivenessDimension));
    type(window, "GloLocText", "2");
    type(window, "MaxIterText", "30000");
    chooseFunction(window, 2);
    click(window, "cmdStart");
    const auto* shown = child<QLabel>(window, "Label_gen");
    const auto* setPara = child<QPushButton>(window, "cmdStart");
    const auto generation = [shown] { return shown->text().toInt(); };

    Clock::time_point stop;
    Clock::time_point idle;
    {
        EventLoopProbe probe;
        const Clock::time_point run = Clock::now();
        click(window, "cmdSwarm");
        spinUntil([&] { return generation() == 1; });
        const Clock::time_point first = Clock::now();
        spinUntil([&] { return generation() == kLivenessGenerations; });
        const Clock::time_point last = Clock::now();
        result.firstShownS = millisecondsBetween(run, first) / 1e3;
        result.generationS = millisecondsBetween(first, last) / 1e3 / (kLivenessGenerations - 1);
        // Into the middle of the next generation, then Stop.
        const Clock::time_point middle =
            last + std::chrono::duration_cast<Clock::duration>(
                       std::chrono::duration<double>(result.generationS / 2));
        spinUntil([&] { return Clock::now() >= middle; });
        stop = Clock::now();
        click(window, "cmdStop");
        idle = Clock::now();
        result.stopToIdleMs = setPara->isEnabled() ? millisecondsBetween(stop, idle) : -1.0;
        spinUntil([&] { return window.engine().done(); });
        result.stopToEngineIdleMs = millisecondsBetween(stop, Clock::now());
        // Whatever the window does after the engine has given up counts too.
        QTest::qWait(200);
        std::vector<double> scattering;
        std::vector<double> generating;
        for (const EventLoopProbe::Wait& wait : probe.waits()) {
            (wait.handled < first ? scattering : generating).push_back(wait.ms);
        }
        result.scattering = heldOf(scattering);
        result.generating = heldOf(generating);
    }
    return result;
}

void printLiveness(const Liveness& r, const char* with) {
    std::printf(
        "\nliveness%s: Rastrigin %d x %d, gloLoc 2 (%.2f GB), %d generations shown, then Stop\n",
        with, r.popSize, kLivenessDimension, r.gigabytes, kLivenessGenerations);
    std::printf("  Run to generation 1 shown     %8.2f s   (scatter and first generation)\n",
                r.firstShownS);
    std::printf("  a generation                  %8.2f s   (mean between those shown)\n",
                r.generationS);
    const auto printHeld = [](const char* phase, const Liveness::Held& held) {
        std::printf(
            "  event loop held, %-12s %8.2f ms  (goal 100; median %.2f, 99th percentile "
            "%.2f, of %zu events posted every 5 ms)\n",
            phase, held.maxMs, held.medianMs, held.p99Ms, held.events);
    };
    printHeld("up to gen. 1", r.scattering);
    printHeld("after it", r.generating);
    std::printf("  Stop to idle                  %8.2f ms  (goal 100; Set Para. enabled)\n",
                r.stopToIdleMs);
    std::printf("  Stop to the engine idle       %8.2f ms  (the generation given up)\n",
                r.stopToEngineIdleMs);
}

bool livenessMet(const Liveness& r) {
    return r.scattering.maxMs < 100.0 && r.generating.maxMs < 100.0 && r.stopToIdleMs >= 0.0 &&
           r.stopToIdleMs < 100.0 && r.stopToEngineIdleMs < 100.0;
}

// The landscape window open at full HD beside the main window, or closed.
void showLandscape(FrmSwarm& window, bool open) {
    LandscapeWindow& landscape = window.landscapeWindow();
    if (!open) {
        landscape.hide();
        return;
    }
    window.showLandscape();
    landscape.resize(kLandscapeSize);
    if (!QTest::qWaitForWindowExposed(&landscape)) {
        std::fprintf(stderr, "window_bench: the landscape window was never shown\n");
        std::exit(2);
    }
}

// A recording of the plot at twice its size as a GIF, from the next Run to
// its end, as Record Animation... makes it.
void recordNextRun(FrmSwarm& window) {
    window.setAskRecording([](QWidget&, const RecordOffer&) {
        return std::optional<RecordChoice>(
            RecordChoice{QDir::current().filePath(QStringLiteral("window_bench.gif")), 2, {}});
    });
    QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
}

// The table's runs, first alone, then with the landscape open, then with a
// recording under way; the number of goals missed.
// Only the rows whose name holds `rows`, all when it is empty.
int runTable(TimingApplication& app, FrmSwarm& window, std::string_view rows) {
    int missed = 0;
    for (const char* beside : {"", ", landscape", ", recording"}) {
        const bool landscape = std::strcmp(beside, ", landscape") == 0;
        const bool recording = std::strcmp(beside, ", recording") == 0;
        showLandscape(window, landscape);
        for (const Scenario& scenario : kScenarios) {
            const std::string name = std::string(scenario.name) + beside;
            if (name.find(rows) == std::string::npos) {
                continue;
            }
            if (recording) {
                recordNextRun(window);
            }
            const Result r = run(app, window, scenario);
            const bool met = r.generations == kGenerations && r.perSecond >= scenario.goal;
            missed += met ? 0 : 1;
            std::printf("%-44s %5d %8.2f %11.2f %10.2f %9.3f %10.3f %8.2f%s\n", name.c_str(),
                        r.generations, r.perSecond, r.medianMs, r.worstMs, r.lateMs, r.handlerMs,
                        scenario.goal, met ? "" : " MISSED");
            std::fflush(stdout);
        }
    }
    return missed;
}

// The liveness row alone and with the landscape open; the goals missed.
int runLivenessRows(FrmSwarm& window) {
    int missed = 0;
    for (const bool landscape : {false, true}) {
        showLandscape(window, landscape);
        const Liveness liveness = runLiveness(window);
        printLiveness(liveness, landscape ? ", landscape open at 1920 x 1080" : "");
        if (liveness.generationS < 1.0) {
            std::printf(
                "  (generations under a second: not the long ones this row is for;"
                " fewer cores, e.g. taskset -c 0-3, make them longer)\n");
        }
        if (!livenessMet(liveness)) {
            std::printf("  MISSED\n");
            ++missed;
        }
    }
    return missed;
}

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
    // Measured as the program runs.
    corvane::prepareForWindow();
    bool withLiveness = true;
    std::string_view rows;
    for (int k = 1; k < argc; ++k) {
        const std::string_view arg = argv[k];
        withLiveness = withLiveness && arg != "--no-liveness";
        if (arg.starts_with("--rows=")) {
            rows = arg.substr(std::strlen("--rows="));
        }
    }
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
    std::printf("%-44s %5s %8s %11s %10s %9s %10s %8s\n", "run", "gens", "gen/s", "median ms",
                "worst ms", "late ms", "handler ms", "goal");
    int missed = runTable(app, window, rows);
    std::printf(
        "\ntick = the timer's event (showing the generation, labels) plus the repaint after it\n"
        "late = mean time a tick began past its interval after the previous tick's handler\n"
        "handler = mean time in the tick's own event, without the repaint after it\n"
        "landscape = the landscape window open at 1920 x 1080 beside the main window\n"
        "recording = Record Animation... writing the plot at twice its size as a GIF\n");
    std::fflush(stdout);
    if (!withLiveness) {
        return missed == 0 ? 0 : 1;
    }
    missed += runLivenessRows(window);
    return missed == 0 ? 0 : 1;
}
