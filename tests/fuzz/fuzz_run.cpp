// A whole run through the real controller: Set Para. from field texts, Run,
// and the generations until the run ends, on the controller rig with its
// plot keeping the dots. After every generation each velocity must lie
// within +-Max. Vel. and every dot must sit where the plot's mapping puts
// the particle it stands for; at the end the report must read back, in the
// rig's decimal separator, as the labels and the swarm show.
//
// Input: byte 0 picks the function, bytes 1-4 Popu. Size, Dimension,
// Glo/Loc and Max. No. Iter (folded into small runs), bytes 5-16 the float
// bits of Max. Vel., Max. Pos. and Inertia Wei., bytes 17-20 the seed; a
// short input is padded with zeros. Values outside the ranges are not
// runs and are left to fuzz_set_para.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "control/control_panel.h"
#include "engine/benchmarks.h"
#include "engine/job_thread.h"
#include "engine/swarm_state.h"
#include "output/plot_surface.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/controller_rig.h"
#include "tests/support/fixed_seed_random.h"
#include "tests/support/recording_panel.h"
#include "tests/support/scratch_dir.h"

namespace corvane {
namespace {

using fakes::RecordingPanel;
using Dot = SurfaceDot;

constexpr float kWidth = 5000.0F;
constexpr float kHeight = 4600.0F;

// floor((c * 10 / maxP + 1) * (extent / 2)) in double, drawn only when it
// lands on the surface, edges included.
std::optional<Dot> expectedDot(float x, float y, float maxP, Rgb colour) {
    auto axis = [maxP](float c, float extent) {
        return std::floor((static_cast<double>(c) * 10.0 / maxP + 1.0) * (extent / 2.0));
    };
    const double px = axis(x, kWidth);
    const double py = axis(y, kHeight);
    if (!(px >= 0 && px <= kWidth && py >= 0 && py <= kHeight)) {
        return std::nullopt;
    }
    return Dot{static_cast<float>(px), static_cast<float>(py), colour};
}

struct Positions {
    std::vector<float> x;
    std::vector<float> y;
};

Positions firstTwo(const Swarm& swarm) {
    Positions p;
    for (int i = 1; i <= swarm.popSize(); ++i) {
        p.x.push_back(swarm.pos(i, 1));
        p.y.push_back(swarm.pos(i, 2));
    }
    return p;
}

// The ring's best: nbrSize/2 particles either side of i and i, lowest
// offset first, the first of equal values kept.
int ringBest(const Swarm& swarm, int i, int nbrSize) {
    const int p = swarm.popSize();
    auto member = [&](int k) {
        int j = i - nbrSize / 2 + k;
        j += j < 1 ? p : 0;
        j -= j > p ? p : 0;
        return j;
    };
    int best = member(0);
    for (int k = 0; k <= nbrSize; ++k) {
        if (swarm.pBestVal(member(k)) < swarm.pBestVal(best)) {
            best = member(k);
        }
    }
    return best;
}

// Every particle's erase, particle and (local mode) neighbourhood-best dot
// in particle order, then the global best's.
std::vector<Dot> expectedDots(const Swarm& swarm, const SwarmParams& params,
                              const Positions& before) {
    const Positions after = firstTwo(swarm);
    std::vector<Dot> dots;
    auto add = [&](float x, float y, Rgb colour) {
        if (const auto dot = expectedDot(x, y, params.maxP, colour)) {
            dots.push_back(*dot);
        }
    };
    const int nbrSize = 2 * (params.gloLoc / 2);
    for (int i = 1; i <= swarm.popSize(); ++i) {
        const auto at = static_cast<std::size_t>(i - 1);
        add(before.x[at], before.y[at], kBlack);
        add(after.x[at], after.y[at], kRed);
        if (params.gloLoc > 0) {
            // Particles up to i have moved by now; the rest have not.
            const int best = ringBest(swarm, i, nbrSize);
            const Positions& now = best <= i ? after : before;
            const auto b = static_cast<std::size_t>(best - 1);
            add(now.x[b], now.y[b], kYellow);
        }
    }
    const auto g = static_cast<std::size_t>(swarm.gBest - 1);
    add(after.x[g], after.y[g], kWhite);
    return dots;
}

void checkVelocities(const Swarm& swarm, float maxV) {
    for (int i = 1; i <= swarm.popSize(); ++i) {
        for (int d = 1; d <= swarm.dimension(); ++d) {
            const float v = swarm.vel(i, d);
            FUZZ_CHECK(std::isfinite(v) && v <= maxV && v >= -maxV);
        }
    }
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        FUZZ_CHECK(end != std::string::npos);
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// The text after label up to the next blank.
std::string valueAfter(const std::string& line, std::string_view label) {
    const std::size_t at = line.find(label);
    FUZZ_CHECK(at != std::string::npos);
    const std::size_t from = at + label.size();
    return line.substr(from, line.find(' ', from) - from);
}

// A value written to the given number of significant digits reads back
// within half a unit of the last of them.
bool readsBackAs(std::string text, double actual, int digits, char separator) {
    for (char& c : text) {
        FUZZ_CHECK(c != '.' || separator == '.');
        c = c == separator ? '.' : c;
    }
    char* end = nullptr;
    const double read = std::strtod(text.c_str(), &end);
    FUZZ_CHECK(end == text.c_str() + text.size());
    if (read == actual) {
        return true;
    }
    // Half a unit of the last digit written, and a few units of the last
    // bit for the reading itself: a value that lies a hair under the half
    // way mark is read back a hair beyond it.
    const double slack = 0.5 * std::pow(10.0, 1 - digits) * 1.000001;
    const double magnitude = std::fabs(actual);
    const double lastBit = std::nextafter(magnitude, INFINITY) - magnitude;
    return std::fabs(read - actual) <= slack * magnitude + 4 * lastBit;
}

// The report as the file holds it against the labels and the swarm: the
// best value is the one the label shows, and the coordinates are those of
// the best particle's personal best, the point that value belongs to.
void checkReport(const std::string& report, const RecordingPanel& panel, const SwarmParams& params,
                 const Swarm& swarm, char separator) {
    const std::vector<std::string> text = lines(report);
    const int dimension = swarm.dimension();
    FUZZ_CHECK(text.size() == static_cast<std::size_t>(2 + dimension));
    FUZZ_CHECK(valueAfter(text[0], "Iter: ") == panel.label(Display::Label_gen));
    const std::string best = valueAfter(text[0], " Best val: ");
    FUZZ_CHECK(best == panel.label(Display::Label_bfit));
    FUZZ_CHECK(readsBackAs(best, swarm.pBestVal(swarm.gBest), 15, separator));
    FUZZ_CHECK(panel.label(Display::Label_binx) == std::to_string(swarm.gBest));
    FUZZ_CHECK(valueAfter(text[1], "Neighd. size (0=global): ") == std::to_string(params.gloLoc));
    FUZZ_CHECK(valueAfter(text[1], " Fnctn# ") == std::to_string(params.funType));
    FUZZ_CHECK(valueAfter(text[1], " #Dims ") == std::to_string(dimension));
    for (int d = 1; d <= dimension; ++d) {
        const std::string& line = text[static_cast<std::size_t>(d) + 1];
        FUZZ_CHECK(valueAfter(line, "Dim. ") == std::to_string(d));
        FUZZ_CHECK(
            readsBackAs(valueAfter(line, "Pos. "), swarm.pBest(swarm.gBest, d), 7, separator));
    }
}

struct Input {
    std::int16_t funType;
    int popSize;
    int dimension;
    int gloLoc;
    int maxIter;
    float maxV;
    float maxP;
    float inertiaW;
    std::uint32_t seed;
};

Input decode(const std::uint8_t* data, std::size_t size) {
    std::uint8_t bytes[21]{};
    std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
    Input in{};
    in.funType = static_cast<std::int16_t>(kBenchmarkFunctions[bytes[0] % 5].code);
    in.popSize = 1 + bytes[1] % 48;
    in.dimension = 2 + bytes[2] % 11;
    in.gloLoc = bytes[3] % (in.popSize + 1);
    in.maxIter = 1 + bytes[4] % 6;
    std::memcpy(&in.maxV, bytes + 5, 4);
    std::memcpy(&in.maxP, bytes + 9, 4);
    std::memcpy(&in.inertiaW, bytes + 13, 4);
    std::memcpy(&in.seed, bytes + 17, 4);
    return in;
}

bool limitedPositive(float value) { return std::isfinite(value) && value > 0 && value <= 1e30F; }

// Enough digits that the field reads back as the same float.
std::string exactText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// Every report is flushed to its device: a memory-backed folder, where
// there is one, keeps that from setting the pace.
const std::filesystem::path& reportFolder() {
    static const ScratchDir dir("corvane-fuzz-run-", std::filesystem::is_directory("/dev/shm")
                                                         ? "/dev/shm"
                                                         : std::filesystem::temp_directory_path());
    return dir.path();
}

// Jobs in place, as the rig's own, with a look at the world before each.
class WatchedJobs final : public JobRunner {
public:
    std::function<void()> beforeEach;

    void start(Job job) override {
        beforeEach();
        inPlace_.start(std::move(job));
    }
    bool done() const override { return true; }
    void wait() const override {}
    void giveUp() override {}
    void stop() override { inPlace_.stop(); }

private:
    JobsInPlace inPlace_;
};

void checkRun(const Input& in) {
    WatchedJobs jobs;
    ControllerRig rig(&jobs);
    rig.resultsPath = reportFolder() / "results.txt";
    FUZZ_CHECK(rig.surface.innerWidth() == kWidth && rig.surface.innerHeight() == kHeight);
    rig.controller.fixSeed(in.seed);
    rig.surface.keepDots = true;
    RecordingPanel& panel = rig.panel;
    panel.fields[Control::PopSizeText] = std::to_string(in.popSize);
    panel.fields[Control::DimensionText] = std::to_string(in.dimension);
    panel.fields[Control::GloLocText] = std::to_string(in.gloLoc);
    panel.fields[Control::MaxIterText] = std::to_string(in.maxIter);
    panel.fields[Control::MaxVText] = exactText(in.maxV);
    panel.fields[Control::MaxPText] = exactText(in.maxP);
    panel.fields[Control::InertiaWText] = exactText(in.inertiaW);
    panel.fields[Control::MinErrorText] = "0";
    panel.fields[Control::OutFileText] = rig.resultsPath.string();
    rig.params.funType = in.funType;

    // A generation is computed, and its dots drawn, as soon as the one
    // before is shown (the first once the scatter is done, in Run): every
    // one's dots are checked against the positions it started from.
    const SwarmParams& params = rig.params;
    const Swarm& swarm = rig.swarm;
    Positions before;
    int computed = 0;
    jobs.beforeEach = [&] {
        before = firstTwo(swarm);
        rig.surface.kept.clear();
        ++computed;
    };
    const auto checkComputed = [&](int jobsBefore) {
        if (computed > jobsBefore) {
            checkVelocities(swarm, params.maxV);
            FUZZ_CHECK(rig.surface.kept == expectedDots(swarm, params, before));
        }
    };
    FUZZ_CHECK(rig.press(Control::cmdStart) && rig.press(Control::cmdSwarm));
    FUZZ_CHECK(panel.messages.empty() && panel.timerEnabled);
    FUZZ_CHECK(rig.surface.backgrounds == std::vector<Rgb>{kBlack});
    checkComputed(1);  // beyond the scatter

    int generations = 0;
    while (panel.timerEnabled) {
        const int jobsBefore = computed;
        FUZZ_CHECK(rig.tick());
        ++generations;
        FUZZ_CHECK(generations <= in.maxIter);
        checkComputed(jobsBefore);
    }
    // Nothing falls below an error threshold of 0, so the run ends at its limit.
    FUZZ_CHECK(generations == in.maxIter);
    FUZZ_CHECK(panel.messages.empty());
    checkReport(readFile(rig.resultsPath), panel, params, swarm, rig.formats.decimalSeparator());
}

}  // namespace
}  // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace corvane;
    const Input in = decode(data, size);
    if (!limitedPositive(in.maxV) || !limitedPositive(in.maxP) || !std::isfinite(in.inertiaW)) {
        return 0;
    }
    checkRun(in);
    return 0;
}
