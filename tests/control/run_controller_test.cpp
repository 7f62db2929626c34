/*
 * Drives the run controller through a rig of a recording panel, a timer, a drawing surface and a
 * results file, and checks what the window would show. The usual order is to choose a function,
 * press Set Para. (cmdStart) to convert and store the texts, press Run (cmdSwarm) to start the
 * timer, and then tick, one generation at a time, until the limit ends the run and the report is
 * written. Expected generations come from replaying the same parameters and seed on a separate
 * swarm. The other tests leave that path through Pause, Stop, refused input or a report that
 * cannot be written.
 */
#include "control/run_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/benchmarks.h"
#include "engine/dot_plotter.h"
#include "engine/generation.h"
#include "engine/random_source.h"
#include "engine/swarm_state.h"
#include "output/number_format.h"
#include "output/plot_surface.h"
#include "output/results_file.h"
#include "output/swarm_plot.h"
#include "output/system_formats.h"
#include "tests/support/controller_rig.h"
#include "tests/support/field_needs.h"
#include "tests/support/fixed_seed_random.h"
#include "tests/support/scratch_dir.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using fakes::controlName;
using fakes::kAllControls;
using fakes::RecordingPanel;

// oneg needs a plotter; this one drops the dots, so a replay leaves the rig's surface and its
// count of presents alone.
class NullDots final : public DotPlotter {
public:
    void draw(std::span<const PlotDot> /*dots*/) override {}
};

using Rig = ControllerRig;

// The summaries of the same run, replayed on its own swarm.
std::vector<GenerationSummary> replay(SwarmParams params, int generations) {
    Swarm swarm;
    FixedSeedRandom random{ControllerRig::kSeed};
    NullDots dots;
    initialise(params, swarm, random);
    std::vector<GenerationSummary> summaries;
    // Generations are numbered from 1, so generation n ends up at index n - 1. The count is fixed
    // by the caller; the minimum error is not looked at here.
    for (int n = 1; n <= generations; ++n) {
        summaries.push_back(oneg(params, swarm, random, dots, n));
    }
    return summaries;
}

// Where the last event starting with prefix stands in the log, -1 if none.
std::ptrdiff_t lastEvent(const std::vector<std::string>& events, std::string_view prefix) {
    // The test reads i before lowering it, so the body sees size - 1 down to 0. An empty log never
    // enters the loop, and the unsigned index is not used after it wraps.
    for (std::size_t i = events.size(); i-- > 0;) {
        if (events[i].starts_with(prefix)) {
            return static_cast<std::ptrdiff_t>(i);
        }
    }
    return -1;
}

// A copy of the parameters that can be compared with ==, taken before a button press to show
// whether the press changed anything. A parameter missing from this list could change without a
// test noticing, so a new member of SwarmParams belongs here too.
struct ParamsSnapshot {
    explicit ParamsSnapshot(const SwarmParams& p)
        : popSize(p.popSize),
          dimension(p.dimension),
          inertiaW(p.inertiaW),
          maxV(p.maxV),
          maxIter(p.maxIter),
          maxP(p.maxP),
          minError(p.minError),
          gloLoc(p.gloLoc),
          outFile(p.outFile),
          funType(p.funType) {}
    bool operator==(const ParamsSnapshot&) const = default;

    std::int16_t popSize;
    std::int16_t dimension;
    float inertiaW;
    float maxV;
    std::int16_t maxIter;
    float maxP;
    double minError;
    std::int16_t gloLoc;
    std::string outFile;
    std::int16_t funType;
};

// Distinct from every default text, so a stored field shows.
void setSentinelParams(SwarmParams& params) {
    params.popSize = 7;
    params.dimension = 3;
    params.inertiaW = 0.5F;
    params.maxV = 4.0F;
    params.maxIter = 9;
    params.maxP = 50.0F;
    params.minError = 0.25;
    params.gloLoc = 2;
    params.outFile = "sentinel.txt";
}

TEST(RunController, LoadSetsTheTickIntervalAndNoFunction) {
    Rig rig;
    rig.choose(FunctionCode::griewank);
    // Together with the chosen function above, this makes sure that the 50 and the -1 read below
    // were set by onLoad and are not left over from before.
    rig.panel.timerInterval = 0;

    rig.controller.onLoad();

    EXPECT_EQ(rig.panel.timerInterval, 50);
    EXPECT_FALSE(rig.panel.timerEnabled);
    EXPECT_EQ(rig.params.funType, -1);
}

// Enabled state per control group; the fields group is the nine entry
// fields and the function list.
struct ControlSet {
    // The constants below fill these by position, so the order here must match the column heads of
    // that table.
    bool setPara, run, pause, stop, exit, about, fields;

    bool expected(Control control) const {
        // The enumerators do not follow the captions: cmdStart is Set Para., cmdSwarm is Run and
        // cmdHelp is About.
        switch (control) {
            case Control::cmdStart:
                return setPara;
            case Control::cmdSwarm:
                return run;
            case Control::cmdPause:
                return pause;
            case Control::cmdStop:
                return stop;
            case Control::cmdExit:
                return exit;
            case Control::cmdHelp:
                return about;
            // Anything without a case of its own counts as a field, so a new button needs a case
            // here or it will be expected to go on and off with the entry fields.
            default:
                return fields;
        }
    }
};

//                                    SetP   Run    Pause  Stop   Exit   About  fields
constexpr ControlSet kIdleAtLoad{true, false, false, false, true, true, true};
// The fields go off once the parameters are stored and come back with Stop or the end of the run.
// Stop is already on, so a run can be given up before it starts.
constexpr ControlSet kReady{false, true, false, true, true, true, false};
constexpr ControlSet kRunning{false, false, true, true, false, false, false};
// One set serves both states: About comes on with the first pause and stays on after Continue. A
// continued run therefore differs from a fresh one, where About is off.
constexpr ControlSet kPausedOrContinued{false, false, true, true, false, true, false};
// Differs from the set after a finished run in the Stop button alone. It stays on after being
// pressed, which is why a second Stop is among the transitions below.
constexpr ControlSet kIdleAfterStop{true, false, false, true, true, true, true};
constexpr ControlSet kIdleAfterRun{true, false, false, false, true, true, true};

// setPara chooses a function before pressing the button; setParaWithoutFunction presses it with
// none chosen and is refused.
enum class Step { setPara, setParaWithoutFunction, run, pauseOrContinue, stop, tick, tickToEnd };

TEST(RunController, ControlSetsFollowEveryTransition) {
    struct Transition {
        const char* name;
        std::vector<Step> steps;
        ControlSet controls;
        const char* caption;
        FlagsSnapshot flags;
        bool timer;
    };
    using S = Step;
    // The last flag runs one ahead of the generations done: 1 after Set Para., 2 after one tick, 4
    // after a run of three. Stop during a pause clears neither the third flag nor the
    // "Continue..." caption; the next Set Para. resets both, as the last two rows check.
    const std::vector<Transition> transitions{
        {"load", {}, kIdleAtLoad, "Pause", {0, 0, 0, 0}, false},
        {"Set Para. accepted", {S::setPara}, kReady, "Pause", {0, 1, 0, 1}, false},
        {"Set Para. refused",
         {S::setParaWithoutFunction},
         kIdleAtLoad,
         "Pause",
         {0, 0, 0, 0},
         false},
        {"Run", {S::setPara, S::run}, kRunning, "Pause", {0, 1, 0, 1}, true},
        {"Pause",
         {S::setPara, S::run, S::tick, S::pauseOrContinue},
         kPausedOrContinued,
         "Continue...",
         {0, 0, 1, 2},
         false},
        {"Continue",
         {S::setPara, S::run, S::tick, S::pauseOrContinue, S::pauseOrContinue},
         kPausedOrContinued,
         "Pause",
         {0, 1, 0, 2},
         true},
        {"Stop when ready", {S::setPara, S::stop}, kIdleAfterStop, "Pause", {1, 0, 0, 1}, false},
        {"Stop when running",
         {S::setPara, S::run, S::tick, S::stop},
         kIdleAfterStop,
         "Pause",
         {1, 0, 0, 2},
         false},
        {"Stop when paused",
         {S::setPara, S::run, S::tick, S::pauseOrContinue, S::stop},
         kIdleAfterStop,
         "Continue...",
         {1, 0, 1, 2},
         false},
        {"Stop again when idle",
         {S::setPara, S::run, S::tick, S::stop, S::stop},
         kIdleAfterStop,
         "Pause",
         {1, 0, 0, 2},
         false},
        {"tick ending the run",
         {S::setPara, S::run, S::tickToEnd},
         kIdleAfterRun,
         "Pause",
         {1, 0, 0, 4},
         false},
        {"Set Para. after a finished run",
         {S::setPara, S::run, S::tickToEnd, S::setPara},
         kReady,
         "Pause",
         {0, 1, 0, 1},
         false},
        {"Set Para. after Pause and Stop",
         {S::setPara, S::run, S::pauseOrContinue, S::stop, S::setPara},
         kReady,
         "Pause",
         {0, 1, 0, 1},
         false},
        {"Run after Pause, Stop and Set Para.",
         {S::setPara, S::run, S::pauseOrContinue, S::stop, S::setPara, S::run},
         kRunning,
         "Pause",
         {0, 1, 0, 1},
         true},
    };

    for (const Transition& t : transitions) {
        SCOPED_TRACE(t.name);
        Rig rig;
        // Must be set before the first Set Para., which is when the text is read. With a limit of
        // 3, a row with a single tick stops short of the end, and tickToEnd leaves the counter at
        // 4.
        rig.panel.fields[Control::MaxIterText] = "3";
        for (const Step step : t.steps) {
            switch (step) {
                case S::setPara:
                    rig.choose(FunctionCode::rastrigin);
                    rig.press(Control::cmdStart);
                    break;
                case S::setParaWithoutFunction:
                    rig.press(Control::cmdStart);
                    break;
                case S::run:
                    rig.press(Control::cmdSwarm);
                    break;
                case S::pauseOrContinue:
                    rig.press(Control::cmdPause);
                    break;
                case S::stop:
                    rig.press(Control::cmdStop);
                    break;
                case S::tick:
                    // tick() reports whether the timer was on, so this also checks that the steps
                    // before it left the run going.
                    EXPECT_TRUE(rig.tick());
                    break;
                case S::tickToEnd:
                    rig.tickUntilIdle();
                    break;
            }
        }
        for (const Control control : kAllControls) {
            EXPECT_EQ(rig.panel.enabled.at(control), t.controls.expected(control))
                << controlName(control);
        }
        EXPECT_EQ(rig.panel.pauseCaption, t.caption);
        EXPECT_EQ(snapshot(rig.flags), t.flags);
        EXPECT_EQ(rig.panel.timerEnabled, t.timer);
    }
}

TEST(RunController, WholeRunOfFiveGenerations) {
    Rig rig;
    rig.panel.fields[Control::MaxIterText] = "5";
    rig.panel.fields[Control::GloLocText] = "2";
    rig.choose(FunctionCode::rosenbrock);
    rig.press(Control::cmdStart);
    // Possible only now that Set Para. has stored the parameters, and done before Run so that the
    // expected values owe nothing to the controller's swarm.
    const std::vector<GenerationSummary> expected = replay(rig.params, 5);

    // The file as it is when each tick's generation label is set.
    std::vector<bool> fileAtLabels;
    std::string fileAtLastLabels;
    // Called as a label is set, in the middle of a tick. Reacting to Label_gen alone gives one
    // entry per tick and shows whether the report is already on disk at that moment.
    rig.panel.onDisplay = [&](Display label, std::string_view) {
        if (label == Display::Label_gen) {
            fileAtLabels.push_back(fs::exists(rig.resultsPath));
            fileAtLastLabels = readFile(rig.resultsPath);
        }
    };
    rig.press(Control::cmdSwarm);
    ASSERT_EQ(rig.surface.backgrounds, std::vector<Rgb>{kBlack});

    std::vector<bool> rearmed;
    while (rig.panel.timerEnabled && rearmed.size() < 10) {
        // Cleared so that the first event in the log is the first thing this tick did.
        rig.panel.events.clear();
        rig.controller.onTick();
        // Read before the push_back, so n is the zero-based number of this tick: the first has n =
        // 0, shows generation 1 and is compared with expected[0].
        const std::size_t n = rearmed.size();
        rearmed.push_back(rig.panel.timerEnabled);
        const std::vector<std::string> labelEvents{
            "Label_gen " + std::to_string(n + 1),
            "Label_bfit " + formatGeneral(expected[n].bestValue, ','),
            "Label_binx " + std::to_string(expected[n].bestIndex),
        };
        ASSERT_FALSE(rig.panel.events.empty());
        // The timer goes off before any other recorded event, so the next tick cannot fall due
        // while a generation is still being worked out. It is on again when the tick returns,
        // unless the run has ended.
        EXPECT_EQ(rig.panel.events.front(), "timer off") << "tick " << n + 1;
        const auto first =
            std::find(rig.panel.events.begin(), rig.panel.events.end(), labelEvents[0]);
        // If the generation label is not found, first is the end and the distance is 0. The
        // assertion then leaves the test before first + 3 could point past the end. The three
        // labels must also follow one another with no event between them.
        ASSERT_GE(rig.panel.events.end() - first, 3) << "tick " << n + 1;
        EXPECT_EQ(std::vector<std::string>(first, first + 3), labelEvents) << "tick " << n + 1;
    }

    EXPECT_EQ(rearmed, (std::vector<bool>{true, true, true, true, false}));
    // The file is there when the fifth generation label is set, so the report is written before
    // the last labels and not after them.
    EXPECT_EQ(fileAtLabels, (std::vector<bool>{false, false, false, false, true}));
    const std::string report = formatReport(rig.params, rig.swarm, 5, rig.formats);
    // Equal both here and after the run, so the report was complete when the last labels were set
    // and nothing was added later.
    EXPECT_EQ(fileAtLastLabels, report);
    EXPECT_EQ(readFile(rig.resultsPath), report);
    EXPECT_EQ(report.rfind("Iter: 5 ", 0), 0U) << report;
    EXPECT_EQ(rig.panel.label(Display::Label_gen), "5");
    // One present before the ticks and one for each of the five generations.
    EXPECT_EQ(rig.surface.presents, 1 + 5);
    EXPECT_TRUE(rig.panel.messages.empty());
}

TEST(RunController, PauseThenContinueNeitherSkipsNorRepeatsAGeneration) {
    Rig rig;
    rig.panel.fields[Control::MaxIterText] = "6";
    rig.choose(FunctionCode::griewank);
    rig.press(Control::cmdStart);
    const std::vector<GenerationSummary> expected = replay(rig.params, 6);
    std::vector<std::string> generations;
    std::vector<std::string> bestValues;
    // The generation label goes to one list and the two others share the second, where best value
    // and best index alternate. The expected list below is built in the same order.
    rig.panel.onDisplay = [&](Display label, std::string_view text) {
        (label == Display::Label_gen ? generations : bestValues).emplace_back(text);
    };
    rig.press(Control::cmdSwarm);

    ASSERT_TRUE(rig.tick());
    ASSERT_TRUE(rig.tick());
    rig.press(Control::cmdPause);
    EXPECT_FALSE(rig.tick()) << "a paused run has its timer off";
    rig.press(Control::cmdPause);
    ASSERT_TRUE(rig.tick());
    // Pause and Continue with no tick between them must not cost or repeat a generation either.
    rig.press(Control::cmdPause);
    rig.press(Control::cmdPause);
    // Two ticks before the first pause and one after it leave 6 - 3 = 3. The tick tried during the
    // pause does not count.
    EXPECT_EQ(rig.tickUntilIdle(), 3);

    EXPECT_EQ(generations, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    std::vector<std::string> expectedValues;
    for (const GenerationSummary& s : expected) {
        expectedValues.push_back(formatGeneral(s.bestValue, ','));
        expectedValues.push_back(std::to_string(s.bestIndex));
    }
    EXPECT_EQ(bestValues, expectedValues);
}

TEST(RunController, StopLeavesTheResultsFileAlone) {
    for (const bool fileExists : {false, true}) {
        SCOPED_TRACE(fileExists ? "file exists" : "no file");
        Rig rig;
        rig.panel.fields[Control::MaxIterText] = "3";
        const std::string earlier = "Iter: 1       earlier run\r\n";
        if (fileExists) {
            // The temporary stream closes at the end of the statement, so the file is complete
            // before the run starts. Binary mode keeps the line end as the two bytes written here.
            std::ofstream(rig.resultsPath, std::ios::binary) << earlier;
        }
        rig.setParaAndRun();
        ASSERT_TRUE(rig.tick());
        // The second of three generations, so Stop comes one tick short of the one that would
        // write the report.
        ASSERT_TRUE(rig.tick());
        const auto labels = rig.panel.labels;

        rig.press(Control::cmdStop);

        EXPECT_FALSE(rig.tick());
        EXPECT_EQ(fs::exists(rig.resultsPath), fileExists);
        if (fileExists) {
            EXPECT_EQ(readFile(rig.resultsPath), earlier);
        }
        EXPECT_EQ(rig.panel.labels, labels);
    }
}

TEST(RunController, SetParaRefusesTextsThatDoNotConvert) {
    struct Case {
        Control field;
        std::string text;
    };
    // Integer fields go by the form as well as the value: "2.0" and "1e3" are whole numbers and
    // still refused, as is anything outside -32768 to 32767. "0,9" is refused although the window
    // writes its own numbers with a comma. 1e39 is too large for a single and 1e999 for a double.
    const std::vector<Case> cases{
        {Control::PopSizeText, ""},
        {Control::PopSizeText, " "},
        {Control::PopSizeText, "."},
        {Control::PopSizeText, "1.2.3"},
        {Control::PopSizeText, "12a"},
        {Control::PopSizeText, "40000"},
        {Control::PopSizeText, "1.5"},
        {Control::PopSizeText, "-32769"},
        {Control::PopSizeText, "4 0"},
        {Control::PopSizeText, "+-4"},
        {Control::PopSizeText, "1e3"},
        {Control::DimensionText, "2.0"},
        {Control::DimensionText, "\t"},
        {Control::GloLocText, "40000"},
        {Control::GloLocText, "- 1"},
        {Control::MaxIterText, "1.5"},
        {Control::MaxIterText, "99999999999"},
        {Control::InertiaWText, ""},
        {Control::InertiaWText, " "},
        {Control::InertiaWText, "."},
        {Control::InertiaWText, "0.9.1"},
        {Control::InertiaWText, "12a"},
        {Control::InertiaWText, "1e"},
        {Control::InertiaWText, "e5"},
        {Control::InertiaWText, "--1"},
        {Control::InertiaWText, "nan"},
        {Control::InertiaWText, "inf"},
        {Control::InertiaWText, "0,9"},
        {Control::MaxVText, "1e39"},
        {Control::MaxVText, "..5"},
        {Control::MaxPText, "-"},
        {Control::MaxPText, "+."},
        {Control::MinErrorText, "1e999"},
        {Control::MinErrorText, "1.2.3"},
        {Control::MinErrorText, "0.00001x"},
        {Control::MinErrorText, "1e-3.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(controlName(c.field)) + " \"" + c.text + "\"");
        Rig rig;
        setSentinelParams(rig.params);
        // With a function chosen and the other fields at their defaults, the one bad text is the
        // only ground for a refusal.
        rig.choose(FunctionCode::sphere);
        const ParamsSnapshot before(rig.params);
        const auto enabledBefore = rig.panel.enabled;
        rig.panel.fields[c.field] = c.text;

        rig.press(Control::cmdStart);

        ASSERT_EQ(rig.panel.messages.size(), 1U);
        const std::string& message = rig.panel.messages.front();
        EXPECT_EQ(message, fieldNeeds().at(c.field) + "; \"" + c.text + "\" is not one.");
        EXPECT_EQ(rig.panel.focus, c.field);
        // The parameters still hold the sentinels, so the fields that did convert were not stored
        // either.
        EXPECT_EQ(ParamsSnapshot(rig.params), before);
        EXPECT_EQ(snapshot(rig.flags), (FlagsSnapshot{0, 0, 0, 0}));
        EXPECT_EQ(rig.panel.enabled, enabledBefore);
    }
}

TEST(RunController, SetParaConvertsThenAsksForAFunctionThenChecksRanges) {
    // Texts, whether a function is chosen, and what Set Para. then does.
    struct Case {
        const char* name;
        std::map<Control, std::string> texts;
        bool functionChosen;
        std::string messageStart;
        std::optional<Control> focus;
        bool stored;
    };
    const std::string noFunction = "Please select a function!";
    // Population 0 shows the order of the steps. Without a function the value is stored and the
    // message asks for a function; with one, the range check refuses it and nothing is stored. A
    // neighbourhood of 4 in a swarm of 3 is blamed on the neighbourhood field, although each
    // number could be valid by itself.
    const std::vector<Case> cases{
        {"a conversion failure beats a missing function",
         {{Control::MaxVText, "1.2.3"}},
         false,
         fieldNeeds().at(Control::MaxVText),
         Control::MaxVText,
         false},
        {"a missing function stores the values", {}, false, noFunction, std::nullopt, true},
        {"a missing function is reported before a range",
         {{Control::PopSizeText, "0"}},
         false,
         noFunction,
         std::nullopt,
         true},
        {"a population out of range stores nothing",
         {{Control::PopSizeText, "0"}},
         true,
         fieldNeeds().at(Control::PopSizeText),
         Control::PopSizeText,
         false},
        {"a generation limit out of range",
         {{Control::MaxIterText, "0"}},
         true,
         fieldNeeds().at(Control::MaxIterText),
         Control::MaxIterText,
         false},
        {"a position range out of range",
         {{Control::MaxPText, "0"}},
         true,
         fieldNeeds().at(Control::MaxPText),
         Control::MaxPText,
         false},
        {"a neighbourhood larger than the swarm",
         {{Control::PopSizeText, "3"}, {Control::GloLocText, "4"}},
         true,
         fieldNeeds().at(Control::GloLocText),
         Control::GloLocText,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        setSentinelParams(rig.params);
        if (c.functionChosen) {
            rig.choose(FunctionCode::sphere);
        }
        for (const auto& [field, text] : c.texts) {
            rig.panel.fields[field] = text;
        }
        // Taken after the function is chosen, so the comparison below covers funType as well.
        const ParamsSnapshot before(rig.params);
        const auto enabledBefore = rig.panel.enabled;

        rig.press(Control::cmdStart);

        ASSERT_EQ(rig.panel.messages.size(), 1U);
        EXPECT_EQ(rig.panel.messages.front().rfind(c.messageStart, 0), 0U)
            << rig.panel.messages.front();
        EXPECT_EQ(rig.panel.focus, c.focus);
        if (c.stored) {
            // The typed population if the case has one, otherwise the window's default of 40.
            // Either differs from the sentinel 7.
            const auto popSize = c.texts.contains(Control::PopSizeText)
                                     ? std::stoi(c.texts.at(Control::PopSizeText))
                                     : 40;
            EXPECT_EQ(rig.params.popSize, popSize);
            // This and the next two are the window's texts in place of the sentinels 9, 0.25 and
            // "sentinel.txt", which shows that the values are stored as a set and not just the
            // field the case changed.
            EXPECT_EQ(rig.params.maxIter, 2000);
            EXPECT_EQ(rig.params.minError, 0.00001);
            EXPECT_EQ(rig.params.outFile, rig.resultsPath.string());
            EXPECT_EQ(rig.params.funType, -1);
        } else {
            EXPECT_EQ(ParamsSnapshot(rig.params), before);
        }
        EXPECT_EQ(snapshot(rig.flags), (FlagsSnapshot{0, 0, 0, 0}));
        EXPECT_EQ(rig.panel.enabled, enabledBefore);
    }
}

TEST(RunController, RangeMessageWritesTheValueAsTheWindowDoes) {
    Rig rig;
    rig.choose(FunctionCode::sphere);
    // Typed digit by digit; the nearest single lies just above the limit.
    rig.panel.fields[Control::MaxPText] = "1000000100000000000000000000000";

    rig.press(Control::cmdStart);

    // Spelled out in full rather than taken from fieldNeeds(), so the path from typed text through
    // the single's rounding and the range check to the message is checked in one piece. The value
    // has a decimal comma.
    EXPECT_EQ(rig.panel.messages,
              std::vector<std::string>{"Max. Pos. needs a number greater than 0 and no larger "
                                       "than 1E+30; it is 1,0000001E+30."});
    EXPECT_EQ(rig.panel.focus, Control::MaxPText);
    EXPECT_FALSE(rig.panel.enabled.at(Control::cmdSwarm));
}

TEST(RunController, ChoosingAFunctionAfterARefusalLetsSetParaThrough) {
    Rig rig;
    rig.press(Control::cmdStart);
    EXPECT_EQ(rig.panel.messages, std::vector<std::string>{"Please select a function!"});
    EXPECT_FALSE(rig.panel.enabled.at(Control::cmdSwarm));

    rig.choose(FunctionCode::schafferF6);
    rig.press(Control::cmdStart);

    // Still the one message from the first press: the second was accepted without a word.
    EXPECT_EQ(rig.panel.messages.size(), 1U);
    EXPECT_TRUE(rig.panel.enabled.at(Control::cmdSwarm));
}

TEST(RunController, PauseCaptionNamesWhatTheButtonDoesInTheNextRun) {
    Rig rig;
    rig.setParaAndRun();
    rig.press(Control::cmdPause);
    ASSERT_EQ(rig.panel.pauseCaption, "Continue...");
    rig.press(Control::cmdStop);
    // Stop leaves the caption alone; the next Set Para. puts it back. Without that, the first
    // click of the new run would pause it under the caption "Continue...".
    EXPECT_EQ(rig.panel.pauseCaption, "Continue...");

    rig.press(Control::cmdStart);
    EXPECT_EQ(rig.panel.pauseCaption, "Pause");
    rig.press(Control::cmdSwarm);
    rig.press(Control::cmdPause);
    EXPECT_FALSE(rig.panel.timerEnabled) << "the first click of the new run pauses";
    EXPECT_EQ(rig.panel.pauseCaption, "Continue...");
}

TEST(RunController, LabelsKeepThePreviousRunThroughSetParaAndRun) {
    Rig rig;
    rig.panel.fields[Control::MaxIterText] = "3";
    rig.setParaAndRun();
    rig.tickUntilIdle();
    // A copy, since the panel's labels change again with the first tick of the second run.
    const auto finished = rig.panel.labels;
    ASSERT_EQ(finished.at(Display::Label_gen), "3");

    rig.panel.fields[Control::MaxIterText] = "4";
    rig.press(Control::cmdStart);
    rig.press(Control::cmdSwarm);
    // Neither button clears the labels. The finished run's figures stay readable until the new run
    // has a generation of its own to show.
    EXPECT_EQ(rig.panel.labels, finished);

    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(rig.panel.label(Display::Label_gen), "1");
}

TEST(RunController, AFailedReportStillEndsTheRun) {
    Rig rig;
    // The parent folder does not exist, so the file cannot be opened. The last check of the test
    // makes sure the controller did not create the folder to get round that.
    const fs::path missing = ControllerRig::folder() / "no such folder" / "results.txt";
    rig.panel.fields[Control::OutFileText] = missing.string();
    rig.panel.fields[Control::MaxIterText] = "3";
    rig.setParaAndRun();

    // The same three ticks as a run whose report succeeds: a failed write neither cuts the run
    // short nor keeps the timer going for another try.
    EXPECT_EQ(rig.tickUntilIdle(), 3);

    ASSERT_EQ(rig.panel.messages.size(), 1U);
    EXPECT_NE(rig.panel.messages.front().find(missing.string()), std::string::npos)
        << rig.panel.messages.front();
    EXPECT_GT(lastEvent(rig.panel.events, "message "), lastEvent(rig.panel.events, "Label_"))
        << "the message comes after the last tick's labels";
    EXPECT_EQ(rig.panel.label(Display::Label_gen), "3");
    for (const Control control : kAllControls) {
        EXPECT_EQ(rig.panel.enabled.at(control), kIdleAfterRun.expected(control))
            << controlName(control);
    }
    // The same flags as after an ordinary finished run of three generations, so Set Para. can
    // start the next one as usual.
    EXPECT_EQ(snapshot(rig.flags), (FlagsSnapshot{1, 0, 0, 4}));
    EXPECT_FALSE(fs::exists(missing.parent_path()));
}

TEST(RunController, FinishesTheLargestGenerationLimit) {
    Rig rig;
    // One particle in two dimensions keeps 32767 generations quick, and a minimum error of 0
    // leaves it to the generation limit to end the run.
    rig.panel.fields[Control::PopSizeText] = "1";
    rig.panel.fields[Control::DimensionText] = "2";
    rig.panel.fields[Control::MaxIterText] = "32767";
    rig.panel.fields[Control::MinErrorText] = "0";
    rig.setParaAndRun();

    EXPECT_EQ(rig.tickUntilIdle(40000), 32767);

    EXPECT_EQ(rig.panel.label(Display::Label_gen), "32767");
    // The counter ends one past the limit. 32768 does not fit the 16-bit type of maxIter; a
    // counter of that type could never exceed a limit of 32767, so this one has to be wider.
    EXPECT_EQ(rig.flags.iterCount, 32768);
    EXPECT_EQ(rig.flags.stopFlag, 1);
    EXPECT_EQ(readFile(rig.resultsPath).rfind("Iter: 32767 ", 0), 0U);
}

TEST(RunController, ExitAndAboutOnlyCallTheWindow) {
    Rig rig;
    rig.press(Control::cmdHelp);
    EXPECT_EQ(rig.panel.aboutShown, 1);
    rig.setParaAndRun();
    rig.press(Control::cmdPause);
    rig.press(Control::cmdHelp);
    EXPECT_EQ(rig.panel.aboutShown, 2);
    // About during a pause must not set the run going again.
    EXPECT_FALSE(rig.panel.timerEnabled);
    EXPECT_EQ(rig.panel.endRequests, 0);

    // Exit is off while a run is paused, so Stop has to come first to turn it on.
    rig.press(Control::cmdStop);
    rig.press(Control::cmdExit);
    EXPECT_EQ(rig.panel.endRequests, 1);
}

}  // namespace
}  // namespace corvane
