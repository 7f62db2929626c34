// What the run's history costs a generation at 10,000 generations: the
// record of the generation (its mean over the swarm's scores) alone, as
// with the history window closed, and the record with the open window
// following it and painting what changed, as a tick leaves it.
//
//   history_bench                     (offscreen unless QT_QPA_PLATFORM says)
//
// History/<window>/<particles>: generations 10,001 to 11,000 are recorded
// one an iteration; then the history goes back to 10,000 generations,
// untimed, and on again. The axis of generations grows at 10,001, so every
// thousand generations include one repaint of the whole chart.
// History/whole-chart is that repaint on its own.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "output/run_history.h"
#include "ui/history_window.h"

namespace corvane::bench {
namespace {

constexpr int kAlready = 10000;
constexpr int kMeasured = 1000;

// A made-up run: the best falls a decade every 2,000 generations, the
// scores wander above it, one particle's a generation.
struct MadeUpRun {
    explicit MadeUpRun(int particles) : scores(static_cast<std::size_t>(particles), 100.0) {}

    void record(RunHistory& history, int generation) {
        const double best = 50.0 * std::pow(10.0, -generation / 2000.0);
        scores[static_cast<std::size_t>(generation) % scores.size()] =
            best * (3.0 + std::sin(generation * 0.37)) * static_cast<double>(scores.size());
        history.record(generation, best, generation % 40 + 1, scores);
    }

    std::vector<double> scores;
};

void fill(RunHistory& history, HistoryWindow& window, MadeUpRun& run) {
    history.clear();
    for (int generation = 1; generation <= kAlready; ++generation) {
        run.record(history, generation);
    }
    window.follow();
    QApplication::processEvents();
}

void generations(benchmark::State& state, HistoryWindow* window, RunHistory* history, bool open) {
    MadeUpRun run(static_cast<int>(state.range(0)));
    window->setVisible(open);
    if (open && !QTest::qWaitForWindowExposed(window)) {
        state.SkipWithError("the history window was never shown");
        return;
    }
    fill(*history, *window, run);
    int generation = kAlready;
    for (auto _ : state) {
        if (generation == kAlready + kMeasured) {
            state.PauseTiming();
            fill(*history, *window, run);
            generation = kAlready;
            state.ResumeTiming();
        }
        ++generation;
        run.record(*history, generation);
        if (open) {
            window->follow();
            QApplication::processEvents();
        }
        benchmark::ClobberMemory();
    }
    state.counters["generations"] = static_cast<double>(history->size());
}

// The whole chart painted at 10,000 generations, as after an axis change,
// a resize or a Run: a few times a run.
void wholeChart(benchmark::State& state, HistoryWindow* window, RunHistory* history) {
    MadeUpRun run(40);
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) {
        state.SkipWithError("the history window was never shown");
        return;
    }
    fill(*history, *window, run);
    for (auto _ : state) {
        window->chart().repaint();
    }
}

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
    using namespace corvane::bench;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    QApplication app(argc, argv);
    corvane::RunHistory history;
    corvane::HistoryWindow window(history, '.');
    window.resize(720, 480);

    for (const bool open : {false, true}) {
        const std::string name = open ? "History/open" : "History/closed";
        benchmark::RegisterBenchmark(name.c_str(), generations, &window, &history, open)
            ->Arg(40)
            ->Arg(5000)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("History/whole-chart", wholeChart, &window, &history)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
