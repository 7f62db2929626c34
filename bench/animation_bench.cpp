// Animation frames encoded a second through AnimationWriter, its thread and
// queue included: the plot at scale 2 as a GIF, and a landscape-sized
// picture (1280 x 720, a smooth colour map under moving dots) as GIF, WebM
// and MP4, with the codec on one thread and on every core
// (Animation/<what>/<threads>, 0 for all). items_per_second is frames a
// second; the animation plays 20 a second.
//
// Then a whole batch that records its landscape, as
//   corvane --batch --function=rastrigin --seed=7 --max-iterations=200
//           --min-error=0 --record=FILE --record-view=landscape
// does: the run, its landscapes and pictures on Qt's offscreen platform,
// and the encoding (Animation/batch-landscape-1280x720/<kind>).
// items_per_second is generations recorded a second, so 60 is three times
// faster than the animation plays.
//
//   taskset -c 0-7 animation_bench     (eight cores)

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "cli/command_options.h"
#include "output/animation_writer.h"
#include "ui/batch_recording.h"

namespace corvane::bench {
namespace {

namespace fs = std::filesystem;

// The plot's inner area at scale 2, in device pixels.
constexpr int kPlotWidth = 666;
constexpr int kPlotHeight = 618;
constexpr int kFramesPerPass = 40;

fs::path outputPath(const char* suffix) {
    const fs::path folder =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    return folder / ("corvane-animation-bench-" + std::to_string(::getpid()) + suffix);
}

void put(RgbaFrame& frame, int x, int y, std::uint32_t rgb) {
    std::uint8_t* p =
        &frame.pixels[4 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) +
                           static_cast<std::size_t>(x))];
    p[0] = static_cast<std::uint8_t>(rgb >> 16);
    p[1] = static_cast<std::uint8_t>(rgb >> 8);
    p[2] = static_cast<std::uint8_t>(rgb);
    p[3] = 255;
}

// A ramp from deep blue through green to yellow, as a heat map has.
std::uint32_t heat(double t) {
    const auto channel = [](double v) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    };
    return (channel(1.6 * t - 0.4) << 16) | (channel(1.2 * t) << 8) | channel(1.0 - 1.5 * t);
}

// The same picture under dots that move by frame, a few hundred of them.
std::vector<RgbaFrame> frames(int width, int height, bool landscape) {
    RgbaFrame ground{width, height, std::vector<std::uint8_t>(std::size_t(4) * width * height)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = 6.0 * x / width;
            const double v = 6.0 * y / height;
            const double t = landscape ? 0.5 + 0.25 * (std::cos(u) + std::cos(v)) : 0.0;
            put(ground, x, y, landscape ? heat(t) : 0xF0F0F0);
        }
    }
    std::vector<RgbaFrame> all;
    for (int f = 0; f < kFramesPerPass; ++f) {
        RgbaFrame frame = ground;
        for (int dot = 0; dot < 300; ++dot) {
            const int cx = (dot * 977 + f * (3 + dot % 7)) % (width - 6);
            const int cy = (dot * 613 + f * (2 + dot % 5)) % (height - 6);
            for (int dy = 0; dy < 6; ++dy) {
                for (int dx = 0; dx < 6; ++dx) {
                    put(frame, cx + dx, cy + dy, dot % 3 == 0 ? 0xFF0000 : 0xFFFF00);
                }
            }
        }
        all.push_back(std::move(frame));
    }
    return all;
}

void encode(benchmark::State& state, const char* suffix, int width, int height, bool landscape) {
    const std::vector<RgbaFrame> pass = frames(width, height, landscape);
    const int threads = state.range(0) == 0 ? static_cast<int>(std::thread::hardware_concurrency())
                                            : static_cast<int>(state.range(0));
    const fs::path output = outputPath(suffix);
    AnimationSettings settings;
    settings.width = width;
    settings.height = height;
    settings.threads = threads;
    AnimationStart started = AnimationWriter::start(output.string(), settings);
    if (!started.writer) {
        state.SkipWithError(started.failure->c_str());
        return;
    }
    std::size_t next = 0;
    for (auto _ : state) {
        started.writer->add(pass[next]);
        next = (next + 1) % pass.size();
    }
    // What is still queued belongs to the time measured.
    if (const auto failure = started.writer->finish()) {
        state.SkipWithError(failure->c_str());
    }
    state.SetItemsProcessed(state.iterations());
    fs::remove(output);
}

constexpr int kRecordedGenerations = 200;

void recordBatchLandscape(benchmark::State& state, const char* suffix) {
    const fs::path animation = outputPath(suffix);
    const fs::path results = outputPath(".txt");
    const std::vector<std::string> words{"--batch",
                                         "--function=rastrigin",
                                         "--seed=7",
                                         "--max-iterations=" + std::to_string(kRecordedGenerations),
                                         "--min-error=0",
                                         "--output=" + results.string(),
                                         "--record=" + animation.string(),
                                         "--record-view=landscape",
                                         "--record-size=1280x720"};
    const std::vector<std::string_view> arguments(words.begin(), words.end());
    const auto parsed = parseCommandLine(arguments);
    if (const auto* refused = std::get_if<CommandLineError>(&parsed)) {
        state.SkipWithError(refused->message.c_str());
        return;
    }
    const auto& line = std::get<CommandLine>(parsed);
    for (auto _ : state) {
        std::ostringstream out;
        std::ostringstream err;
        if (runRecordedBatch(line, out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
        fs::remove(animation);
        fs::remove(results);
    }
    state.SetItemsProcessed(state.iterations() * kRecordedGenerations);
}

void registerAll() {
    struct Row {
        const char* name;
        const char* suffix;
        int width;
        int height;
        bool landscape;
    };
    for (const Row& row : {Row{"plot-x2/gif", ".gif", kPlotWidth, kPlotHeight, false},
                           Row{"1280x720/gif", ".gif", 1280, 720, true},
                           Row{"1280x720/webm", ".webm", 1280, 720, true},
                           Row{"1280x720/mp4", ".mp4", 1280, 720, true}}) {
        benchmark::RegisterBenchmark(("Animation/" + std::string(row.name)).c_str(), encode,
                                     row.suffix, row.width, row.height, row.landscape)
            ->Arg(1)
            ->Arg(0)
            ->UseRealTime()
            ->MinTime(3.0)
            ->Unit(benchmark::kMillisecond);
    }
    for (const char* suffix : {".gif", ".webm", ".mp4"}) {
        benchmark::RegisterBenchmark(
            ("Animation/batch-landscape-1280x720/" + std::string(suffix + 1)).c_str(),
            recordBatchLandscape, suffix)
            ->UseRealTime()
            ->MinTime(3.0)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
    corvane::bench::registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
