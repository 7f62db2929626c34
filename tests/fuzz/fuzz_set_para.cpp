// Set Para. through the real controller on a recording panel, from nine
// field texts, a function code, an available-memory figure and a start
// state. The outcome is predicted independently: the first field that does
// not convert, then the missing function, then the first range, then the
// memory rule, each message word for word from set_para_oracle.h; a refusal
// must change nothing but what the missing-function rule stores.
//
// Input: byte 0 picks the function code, byte 1 the memory figure (bits 0-1)
// and the start state (bit 2); the rest, split at '\n', gives the field
// texts in Set Para.'s reading order. Fields past the last keep their
// default texts.

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "control/control_panel.h"
#include "control/run_controller.h"
#include "engine/benchmarks.h"
#include "engine/random_source.h"
#include "engine/swarm_state.h"
#include "output/plot_surface.h"
#include "output/swarm_plot.h"
#include "output/system_formats.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/set_para_oracle.h"
#include "tests/support/controller_rig.h"
#include "tests/support/recording_panel.h"

namespace corvane {
namespace {

using fakes::RecordingPanel;

// The codes the list gives, then some it never does.
constexpr std::int16_t kCodes[]{-1, 0, 1, 2, 3, 6, 4, 5, 7, -2, -32768, 32767};

constexpr std::uint64_t kMegabyte = 1'000'000;
const std::optional<std::uint64_t> kAvailable[]{std::nullopt, kMegabyte, 4'000 * kMegabyte,
                                                1'000'000 * kMegabyte};

enum class Kind { whole, single, real, text };

struct Field {
    Control control;
    Kind kind;
};

// Set Para.'s reading order.
constexpr std::array<Field, 9> kFields{{
    {Control::PopSizeText, Kind::whole},
    {Control::DimensionText, Kind::whole},
    {Control::InertiaWText, Kind::single},
    {Control::MaxVText, Kind::single},
    {Control::MaxIterText, Kind::whole},
    {Control::MaxPText, Kind::single},
    {Control::MinErrorText, Kind::real},
    {Control::GloLocText, Kind::whole},
    {Control::OutFileText, Kind::text},
}};

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t digits(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && isDigit(text[end])) {
        ++end;
    }
    return end - at;
}

// [sign] digits, within 16 bits.
std::optional<std::int16_t> wholeNumber(std::string_view text) {
    text = trimmed(text);
    std::size_t at = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const std::size_t count = digits(text, at);
    if (count == 0 || at + count != text.size()) {
        return std::nullopt;
    }
    long value = 0;
    for (; at < text.size(); ++at) {
        value = std::min(value * 10 + (text[at] - '0'), 100'000L);
    }
    value = text[0] == '-' ? -value : value;
    if (value < -32768 || value > 32767) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(value);
}

// [sign] (digits [. [digits]] | . digits) [(e|E) [sign] digits], then the C
// library's correctly rounded reading; beyond the type's range fails, too
// small to hold is zero or a subnormal.
template <typename Real>
std::optional<Real> realNumber(std::string_view text) {
    text = trimmed(text);
    std::size_t at = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const std::size_t whole = digits(text, at);
    at += whole;
    std::size_t fraction = 0;
    if (at < text.size() && text[at] == '.') {
        fraction = digits(text, at + 1);
        at += 1 + fraction;
    }
    if (whole + fraction == 0) {
        return std::nullopt;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        at += at < text.size() && (text[at] == '+' || text[at] == '-') ? 1 : 0;
        const std::size_t exponent = digits(text, at);
        if (exponent == 0) {
            return std::nullopt;
        }
        at += exponent;
    }
    if (at != text.size()) {
        return std::nullopt;
    }
    const std::string copy(text);
    Real value{};
    if constexpr (sizeof(Real) == sizeof(float)) {
        value = std::strtof(copy.c_str(), nullptr);
    } else {
        value = std::strtod(copy.c_str(), nullptr);
    }
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Stores the field's text into params; false when it does not convert.
bool convert(const Field& field, std::string_view text, SwarmParams& params) {
    auto store = [](auto& out, auto value) {
        if (value) {
            out = *value;
        }
        return value.has_value();
    };
    switch (field.control) {
        case Control::PopSizeText:
            return store(params.popSize, wholeNumber(text));
        case Control::DimensionText:
            return store(params.dimension, wholeNumber(text));
        case Control::InertiaWText:
            return store(params.inertiaW, realNumber<float>(text));
        case Control::MaxVText:
            return store(params.maxV, realNumber<float>(text));
        case Control::MaxIterText:
            return store(params.maxIter, wholeNumber(text));
        case Control::MaxPText:
            return store(params.maxP, realNumber<float>(text));
        case Control::MinErrorText:
            return store(params.minError, realNumber<double>(text));
        case Control::GloLocText:
            return store(params.gloLoc, wholeNumber(text));
        case Control::OutFileText:
            params.outFile = text;
            return !text.empty();
        default:
            return false;
    }
}

// Equal, and equal in the sign of each real: == takes -0 for 0, and a
// typed "-0" keeps its sign.
bool sameParams(const SwarmParams& a, const SwarmParams& b) {
    const auto signs = [](const SwarmParams& p) {
        return std::array{std::signbit(p.inertiaW), std::signbit(p.maxV), std::signbit(p.maxP),
                          std::signbit(p.minError)};
    };
    return a == b && signs(a) == signs(b);
}

struct Snapshot {
    SwarmParams params;
    RunFlags flags;
    std::map<Control, bool> enabled;
    std::string caption;
    std::optional<Control> focus;
    bool timer;
};

bool sameFlags(const RunFlags& a, const RunFlags& b) { return snapshot(a) == snapshot(b); }

struct Rig : ControllerRig {
    explicit Rig(std::optional<std::uint64_t> available) { availableMemory = available; }

    // Set Para., Run, a generation, Pause and Stop: idle again with every
    // flag set and the pause caption left at "Continue...".
    void stopAPausedRun() {
        params.funType = static_cast<std::int16_t>(FunctionCode::sphere);
        panel.fields[Control::MinErrorText] = "0";
        controller.onSetPara();
        controller.onRun();
        controller.onTick();
        controller.onPauseContinue();
        controller.onStop();
        FUZZ_CHECK(panel.messages.empty());
        panel.fields = RecordingPanel(resultsPath.string()).fields;
    }

    Snapshot snapshot() const {
        return {params, flags, panel.enabled, panel.pauseCaption, panel.focus, panel.timerEnabled};
    }
};

bool startsWith(const std::string& text, std::string_view prefix) {
    return text.rfind(prefix, 0) == 0;
}

void expectUnchangedBut(const Rig& rig, const Snapshot& before, bool paramsMayChange) {
    FUZZ_CHECK(sameFlags(rig.flags, before.flags));
    FUZZ_CHECK(rig.panel.enabled == before.enabled);
    FUZZ_CHECK(rig.panel.pauseCaption == before.caption);
    FUZZ_CHECK(rig.panel.timerEnabled == before.timer);
    if (!paramsMayChange) {
        FUZZ_CHECK(sameParams(rig.params, before.params));
    }
}

void expectRefusedAt(const Rig& rig, const Snapshot& before, Control field,
                     const std::string& message) {
    FUZZ_CHECK(rig.panel.messages == std::vector<std::string>{message});
    FUZZ_CHECK(rig.panel.focus == field);
    expectUnchangedBut(rig, before, false);
}

void checkSetPara(std::int16_t funType, std::optional<std::uint64_t> available, bool stoppedRun,
                  const std::array<std::optional<std::string>, 9>& texts) {
    Rig rig(available);
    if (stoppedRun) {
        rig.stopAPausedRun();
    }
    rig.params.funType = funType;
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        if (texts[i]) {
            rig.panel.fields[kFields[i].control] = *texts[i];
        }
    }
    const Snapshot before = rig.snapshot();
    // Run gives the last run's arrays back first, so they count as available.
    const std::uint64_t held =
        rig.swarm.popSize() > 0
            ? oracle::swarmBytes(static_cast<std::uint64_t>(rig.swarm.popSize()),
                                 static_cast<std::uint64_t>(rig.swarm.dimension()))
            : 0;
    const std::size_t eventsBefore = rig.panel.events.size();

    SwarmParams predicted = before.params;
    const Field* unconverted = nullptr;
    for (const Field& field : kFields) {
        if (!convert(field, rig.panel.fields.at(field.control), predicted)) {
            unconverted = &field;
            break;
        }
    }

    rig.controller.onSetPara();

    FUZZ_CHECK(rig.panel.aboutShown == 0 && rig.panel.endRequests == 0);
    for (std::size_t i = eventsBefore; i < rig.panel.events.size(); ++i) {
        FUZZ_CHECK(!startsWith(rig.panel.events[i], "timer"));
    }
    if (unconverted != nullptr) {
        expectRefusedAt(rig, before, unconverted->control,
                        oracle::conversionMessage(unconverted->control,
                                                  rig.panel.fields.at(unconverted->control)));
        return;
    }
    if (funType == -1) {
        FUZZ_CHECK(rig.panel.messages == std::vector<std::string>{"Please select a function!"});
        FUZZ_CHECK(sameParams(rig.params, predicted));
        FUZZ_CHECK(rig.panel.focus == before.focus);
        expectUnchangedBut(rig, before, true);
        return;
    }
    if (const auto field = oracle::firstOutOfRange(predicted)) {
        expectRefusedAt(rig, before, *field,
                        oracle::rangeMessage(predicted, *field, rig.formats.decimalSeparator()));
        return;
    }
    const std::uint64_t needed =
        oracle::swarmBytes(static_cast<std::uint64_t>(predicted.popSize),
                           static_cast<std::uint64_t>(oracle::allocatedDimension(predicted)));
    if (available && needed > (*available + held) / 2) {
        FUZZ_CHECK(rig.panel.messages.size() == 1);
        FUZZ_CHECK(
            oracle::isMemoryRefusal(rig.panel.messages.front(), predicted, *available + held));
        FUZZ_CHECK(rig.panel.focus == Control::PopSizeText);
        expectUnchangedBut(rig, before, false);
        return;
    }

    FUZZ_CHECK(rig.panel.messages.empty());
    FUZZ_CHECK(sameParams(rig.params, predicted));
    FUZZ_CHECK(rig.flags.stopFlag == 0 && rig.flags.runFlag == 1 && rig.flags.pauseFlag == 0 &&
               rig.flags.iterCount == 1);
    FUZZ_CHECK(rig.panel.pauseCaption == "Pause");
    for (const Control control : fakes::kAllControls) {
        // Ready: Run and Stop on, Set Para. and the fields off, the rest as they were.
        const bool ready = control == Control::cmdSwarm || control == Control::cmdStop;
        const bool kept = control == Control::cmdPause || control == Control::cmdExit ||
                          control == Control::cmdHelp;
        FUZZ_CHECK(rig.panel.enabled.at(control) == (kept ? before.enabled.at(control) : ready));
    }
}

}  // namespace
}  // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace corvane;
    if (size < 2) {
        return 0;
    }
    const std::int16_t funType = kCodes[data[0] % std::size(kCodes)];
    const std::optional<std::uint64_t> available = kAvailable[data[1] & 3];
    const bool stoppedRun = (data[1] & 4) != 0;

    std::array<std::optional<std::string>, 9> texts;
    const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    std::size_t at = 0;
    for (std::size_t i = 0; i < texts.size() && at <= rest.size(); ++i) {
        const std::size_t end = std::min(rest.find('\n', at), rest.size());
        texts[i] = std::string(rest.substr(at, end - at));
        at = end + 1;
    }
    checkSetPara(funType, available, stoppedRun, texts);
    return 0;
}
