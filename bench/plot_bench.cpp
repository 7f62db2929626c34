// The dots of one generation on their own: the calls a 5000-particle ring
// generation makes into the plot (erase, particle and neighbourhood best for
// every particle, in the batches the step hands over, then the global
// best), recorded once from the engine and
// replayed into the window's own plot, SwarmPlot over PlotWidgetSurface over
// picSwarm1, ending with the one repaint request per generation.
//
//   plot_bench                        (offscreen unless QT_QPA_PLATFORM says)
//   QT_SCALE_FACTOR=2 plot_bench      (the same dots at twice the pixels)
//
// Dots/sphere/ring/5000/30/gen:N replays generation N of a fixed-seed run;
// early generations fall mostly off the plot, later ones mostly on it.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "bench/bench_swarm.h"
#include "output/swarm_plot.h"
#include "ui/frm_swarm.h"
#include "ui/plot_widget.h"

namespace corvane::bench {
namespace {

// One ring generation's dots as the generation step hands them over:
// batches of erase, particle and neighbourhood best for consecutive
// particles, then the global best in a batch of its own.
struct GenerationDots {
    std::vector<std::vector<PlotDot>> batches;
    int calls = 0;
};

// Keeps the batches of one generation, refusing any other order.
class DotRecorder final : public DotPlotter {
public:
    void draw(std::span<const PlotDot> batch) override {
        for (const PlotDot& dot : batch) {
            expect(dot.kind);
        }
        dots.batches.emplace_back(batch.begin(), batch.end());
    }

    GenerationDots dots;

private:
    static constexpr DotKind kRingOrder[] = {DotKind::erase, DotKind::particle,
                                             DotKind::neighbourhoodBest};

    void expect(DotKind kind) {
        const bool inOrder = kind == DotKind::globalBest
                                 ? dots.calls % 3 == 0
                                 : kind == kRingOrder[static_cast<std::size_t>(dots.calls % 3)];
        ++dots.calls;
        if (!inOrder) {
            refuse();
        }
    }

    [[noreturn]] static void refuse() {
        std::fprintf(stderr, "plot_bench: the generation drew its dots in another order\n");
        std::exit(2);
    }
};

// Counts the dots that land on a surface of the plot's size.
class CountingSurface final : public PlotSurface {
public:
    explicit CountingSurface(const PlotSurface& like)
        : width_(like.innerWidth()), height_(like.innerHeight()) {}
    float innerWidth() const override { return width_; }
    float innerHeight() const override { return height_; }
    void setBackground(Rgb /*colour*/) override {}
    void setPoints(std::span<const SurfaceDot> dots) override {
        drawn += static_cast<int>(dots.size());
    }

    int drawn = 0;

private:
    float width_;
    float height_;
};

// The calls the generation step makes, in its order.
void replay(const GenerationDots& dots, DotPlotter& plotter) {
    for (const std::vector<PlotDot>& batch : dots.batches) {
        plotter.draw(batch);
    }
}

constexpr Workload kWorkload{5000, 30};
constexpr int kGenerations[] = {1, 20, 100};

GenerationDots recordGeneration(int generation) {
    // On one thread: the dots are the same, and no idle worker spins while
    // the dots are timed.
    BenchRun run(workloadParams(kWorkload, 2, FunctionCode::sphere), Parallelism{1});
    while (run.nIter < generation) {
        run.step();
    }
    DotRecorder recorder;
    oneg(run.params, run.swarm, run.random, recorder, run.nIter);
    return recorder.dots;
}

void dots(benchmark::State& state, PlotWidget* widget, const GenerationDots& dots) {
    PlotWidgetSurface surface(*widget);
    SwarmPlot plot(surface);
    plot.setScale(100.0F);
    plot.clear();
    for (auto _ : state) {
        replay(dots, plot);
        plot.present();
        benchmark::ClobberMemory();
    }
    // Between runs the window would paint; let it, so no repaint piles up.
    QApplication::processEvents();
    const auto count = static_cast<std::int64_t>(dots.calls);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["dots"] = static_cast<double>(count);
    CountingSurface counting(surface);
    SwarmPlot countingPlot(counting);
    countingPlot.setScale(100.0F);
    replay(dots, countingPlot);
    state.counters["on_plot"] = static_cast<double>(counting.drawn);
}

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
    using namespace corvane::bench;
    // The dots go into an image: no display is needed to time them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    QApplication app(argc, argv);
    corvane::FrmSwarm window([] {});
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "plot_bench: the window was never shown\n");
        return 2;
    }
    auto* widget = window.widgetAs<corvane::PlotWidget>(corvane::Item::picSwarm1);

    for (const int generation : kGenerations) {
        const std::string name = "Dots/sphere/ring/5000/30/gen:" + std::to_string(generation);
        benchmark::RegisterBenchmark(name.c_str(), dots, widget, recordGeneration(generation))
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
