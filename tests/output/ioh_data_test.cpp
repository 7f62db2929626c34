/*
 * Writes engine runs into IOH data folders and reads them back, to check the text of blocks and
 * entries, the settings and results a reader finds, and which folders are refused. Runs go from
 * runsOf through writeRuns, which opens the folder, gathers blocks and entries in two strings,
 * appends them together and closes. They come back either as raw file text or as the sets and runs
 * of readIohFolder. The tests that touch the disk each work in a ScratchDir of their own.
 */
#include "output/ioh_data.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/swarm_state.h"
#include "tests/support/engine_run_history.h"
#include "tests/support/ioh_reader.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/swarm_params.h"
#include "tests/support/test_locale.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// One fault to a line, so that a comparison with an empty string prints them all when it fails.
std::string joined(const std::vector<std::string>& faults) {
    std::string text;
    for (const std::string& fault : faults) {
        text += fault + "\n";
    }
    return text;
}

// Writes runs of params from the seeds as one batch does: one append of
// their blocks and entries.
std::optional<std::string> writeRuns(const fs::path& folder, const SwarmParams& params,
                                     const std::vector<std::vector<HistoryEntry>>& runs) {
    // A string in the variant is the reason for a refusal and ends the write before any run is
    // appended.
    auto opened = IohFolder::open(folder.string(), params);
    if (auto* message = std::get_if<std::string>(&opened)) {
        return *message;
    }
    std::string blocks;
    std::string entries;
    for (const auto& history : runs) {
        // Both strings grow in the same order of runs, so the nth entry belongs to the nth block.
        appendIohBlock(blocks, params.popSize, history);
        appendIohEntry(entries, params.popSize, history);
    }
    auto& ioh = std::get<IohFolder>(opened);
    if (auto fault = ioh.append(blocks, entries)) {
        return fault;
    }
    return ioh.close();
}

// Run r takes seed + r: seed 1 with count 2 uses 1 and 2, and seed 3 with count 3 goes on with 3,
// 4 and 5.
std::vector<std::vector<HistoryEntry>> runsOf(const SwarmParams& params, std::uint64_t seed,
                                              int count) {
    std::vector<std::vector<HistoryEntry>> runs;
    runs.reserve(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) {
        runs.push_back(engineRunHistory(params, seed + static_cast<std::uint64_t>(r)));
    }
    return runs;
}

// Twelve particles make each generation 12 evaluations, the factor by which evaluation counts are
// checked below.
SwarmParams smallSphere() {
    SwarmParams params = windowDefaults(FunctionCode::sphere);
    params.popSize = 12;
    return params;
}

// An evaluation's number is (generation - 1) * popSize + particle: particle 10 of generation 3
// gives 2 * 10 + 10 = 30. Generations 2 and 4 only repeat the best before them and get no line,
// while generation 6 gets one for ending the run.
TEST(IohData, BlockHasALineWhereTheBestImprovedAndTheRunsLastEvaluation) {
    // Generations of a swarm of 10: the best found by particle 4 in
    // generation 1 (evaluation 4), no better in 2, found by particle 10 in
    // 3 (evaluation 30), then by particle 1 in 5 (evaluation 41); the run
    // ends at generation 6, evaluation 60.
    const std::vector<HistoryEntry> history{
        {1, 8.5, 4, 20.0},  {2, 8.5, 4, 19.0}, {3, 0.25, 10, 9.0},
        {4, 0.25, 10, 5.0}, {5, 1e-7, 1, 1.0}, {6, 1e-7, 1, 0.5},
    };
    std::string blocks;
    appendIohBlock(blocks, 10, history);
    EXPECT_EQ(blocks,
              "\"function evaluation\" \"best-so-far f(x)\"\n"
              "4 8.5\n30 0.25\n41 1e-07\n60 1e-07\n");
    // An entry holds the instance, the run's last evaluation and its final best. The leading comma
    // lets entries follow one another on one line of the meta-data.
    std::string entries;
    appendIohEntry(entries, 10, history);
    EXPECT_EQ(entries, ", 1:60|1e-07");

    // Improved by the last particle of the last generation: its evaluation
    // is the run's last, written once.
    const std::vector<HistoryEntry> endsImproving{{1, 3.0, 2, 4.0}, {2, 2.0, 10, 3.0}};
    // appendIohBlock adds to what the string holds, so it is emptied first.
    blocks.clear();
    appendIohBlock(blocks, 10, endsImproving);
    EXPECT_EQ(blocks, "\"function evaluation\" \"best-so-far f(x)\"\n2 3\n20 2\n");
}

TEST(IohData, RunsOfTheEngineReadAsTheDocumentationSays) {
    const ScratchDir scratch("ioh-");
    const fs::path folder = scratch.path() / "inertia-0.9";
    const SwarmParams params = smallSphere();
    const auto runs = runsOf(params, 40, 4);
    // The comma locale changes nothing of what a program reads.
    const TestLocale comma(kCommaLocale);
    ASSERT_TRUE(comma.active()) << comma.missing();
    ASSERT_EQ(writeRuns(folder, params, runs), std::nullopt);

    const IohReading reading = readIohFolder(folder);
    EXPECT_EQ(joined(reading.faults), "");
    ASSERT_EQ(reading.sets.size(), 1U);
    const IohDataSet& set = reading.sets[0];
    EXPECT_EQ(set.dataFile, "data_f0/IOHprofiler_f0_DIM2_i1.dat");
    EXPECT_EQ(set.settings.at("funcId"), "0");
    EXPECT_EQ(set.settings.at("DIM"), "2");
    EXPECT_EQ(set.settings.at("algId"), "PSO popsize 12 inertia 0.9 Max. Vel. 10 Glo/Loc 0");
    EXPECT_EQ(set.settings.at("maximization"), "F");
    EXPECT_EQ(set.settings.at("minError"), "1e-05");
    ASSERT_EQ(set.runs.size(), runs.size());
    for (std::size_t r = 0; r < runs.size(); ++r) {
        EXPECT_EQ(set.runs[r].instance, 1);
        EXPECT_EQ(set.runs[r].evaluations, 12U * static_cast<unsigned>(runs[r].size()));
        // Compared without tolerance, so the best must be written with enough digits to read back
        // as the same number.
        EXPECT_EQ(set.runs[r].best, runs[r].back().bestValue);
        // Generation 1's best is the score of its best particle.
        EXPECT_EQ(set.blocks[r].front().evaluation,
                  static_cast<std::uint64_t>(runs[r].front().bestParticle));
    }
}

TEST(IohData, AFolderWithCorvanesRunsIsAddedTo) {
    const ScratchDir scratch("ioh-");
    const fs::path folder = scratch.path() / "runs";
    const SwarmParams params = smallSphere();
    ASSERT_EQ(writeRuns(folder, params, runsOf(params, 1, 2)), std::nullopt);
    // Kept to be compared as prefixes: later runs may only be added after these bytes.
    const std::string dataBefore = readFile(folder / iohDataName(params));
    const std::string infoBefore = readFile(folder / iohInfoName(params));
    // Another dimension of the same function goes in a data file of its own.
    SwarmParams wider = params;
    wider.dimension = 3;
    ASSERT_EQ(writeRuns(folder, params, runsOf(params, 3, 3)), std::nullopt);
    ASSERT_EQ(writeRuns(folder, wider, runsOf(wider, 3, 1)), std::nullopt);

    EXPECT_TRUE(readFile(folder / iohDataName(params)).starts_with(dataBefore));
    EXPECT_TRUE(readFile(folder / iohInfoName(params)).starts_with(infoBefore));
    const IohReading reading = readIohFolder(folder);
    EXPECT_EQ(joined(reading.faults), "");
    ASSERT_EQ(reading.sets.size(), 2U);
    // The 2 runs of the first write and the 3 of the second share one set.
    EXPECT_EQ(reading.sets[0].runs.size(), 5U);
    EXPECT_EQ(reading.sets[1].dataFile, "data_f0/IOHprofiler_f0_DIM3_i1.dat");
    EXPECT_EQ(reading.sets[1].runs.size(), 1U);
}

// Each refusal must name the folder and the reason, and the meta-data and data files must read the
// same before and after it.
TEST(IohData, AFolderThatCannotTakeTheRunsIsRefusedAndLeftAsItWas) {
    const ScratchDir scratch("ioh-");
    const SwarmParams params = smallSphere();
    const fs::path ours = scratch.path() / "ours";
    ASSERT_EQ(writeRuns(ours, params, runsOf(params, 1, 1)), std::nullopt);
    const fs::path foreign = scratch.path() / "foreign";
    fs::create_directory(foreign);
    // Named as Corvane's own meta-data would be, so only the contents tell it apart. The temporary
    // stream closes at the end of the statement, which puts the text in the file before writeRuns
    // looks.
    std::ofstream(foreign / iohInfoName(params))
        << "suite = 'BBOB', funcId = 0, DIM = 2, algId = 'CMA-ES'\n%\n"
           "data_f0/IOHprofiler_f0_DIM2_i1.dat, 1:100|0.5\n";
    const fs::path orphan = scratch.path() / "orphan";
    fs::create_directories(orphan / "data_f0");
    std::ofstream(orphan / iohDataName(params)) << kIohBlockHeader << "1 2\n";
    SwarmParams otherInertia = params;
    // Function and dimension stay the same, so the inertia alone sets these runs apart from those
    // in ours.
    otherInertia.inertiaW = 0.7F;

    struct Case {
        const char* what;
        fs::path folder;
        SwarmParams params;
        std::string reason;
    };
    const Case cases[] = {
        {"other settings", ours, otherInertia, "runs of other settings"},
        {"not Corvane's", foreign, params, "IOH data that Corvane did not write"},
        {"data without meta-data", orphan, params, "without its meta-data"},
        {"no parent folder", scratch.path() / "none" / "runs", params, "No such file or directory"},
    };
    for (const Case& c : cases) {
        const std::string info = readFile(c.folder / iohInfoName(params));
        const std::string data = readFile(c.folder / iohDataName(params));
        const auto fault = writeRuns(c.folder, c.params, runsOf(c.params, 9, 1));
        // Stops here if there is no message, because fault is dereferenced below.
        ASSERT_TRUE(fault.has_value()) << c.what;
        EXPECT_NE(fault->find("IOH folder '" + c.folder.string() + "'"), std::string::npos)
            << *fault;
        EXPECT_NE(fault->find(c.reason), std::string::npos) << c.what << ": " << *fault;
        EXPECT_EQ(readFile(c.folder / iohInfoName(params)), info) << c.what;
        EXPECT_EQ(readFile(c.folder / iohDataName(params)), data) << c.what;
    }
}

}  // namespace
}  // namespace corvane
