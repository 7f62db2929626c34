#include "output/results_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "engine/swarm_state.h"
#include "output/system_formats.h"
#include "tests/support/without_dac_override.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

class FixedFormats : public SystemFormats {
public:
    FixedFormats(std::string dateTime, char separator)
        : dateTime_(std::move(dateTime)), separator_(separator) {}
    std::string dateTimeNow() const override {
        ++clockReads;
        return dateTime_;
    }
    char decimalSeparator() const override { return separator_; }

    mutable int clockReads = 0;

private:
    std::string dateTime_;
    char separator_;
};

// Particle 2 of 4 is the best; its current position is far from its
// personal best, so a report that prints the wrong one shows it.
struct ThreeDimensionalRun {
    ThreeDimensionalRun() {
        params.dimension = 3;
        params.gloLoc = 3;
        params.funType = 0;
        swarm.allocate(4, 3);
        swarm.gBest = 2;
        swarm.nbrSize = 2;
        swarm.pBestVal(2) = 0.5;
        const float best[] = {-2.5F, 0.125F, 3.0F};
        for (int d = 1; d <= 3; ++d) {
            swarm.pBest(2, d) = best[d - 1];
            swarm.pos(2, d) = 99.0F;
        }
    }
    SwarmParams params;
    Swarm swarm;
};

const char* const kThreeDimensionalReport =
    "Iter: 57       Best val: 0.5              24.12.2023 13:45:07\r\n"
    "Neighd. size (0=global): 3   Fnctn# 0      #Dims 3\r\n"
    "Dim. 1        Pos. -2.5\r\n"
    "Dim. 2        Pos. 0.125\r\n"
    "Dim. 3        Pos. 3\r\n";

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string failure(const std::string& name, int error) {
    return "The report could not be written to \"" + name + "\": " + std::strerror(error) + ".";
}

TEST(ResultsFile, FormatsThreeDimensionsInFiveLines) {
    const ThreeDimensionalRun run;
    const FixedFormats formats("24.12.2023 13:45:07", '.');
    EXPECT_EQ(formatReport(run.params, run.swarm, 57, formats), kThreeDimensionalReport);
}

TEST(ResultsFile, FormatsShafferInFourLinesWithTheSystemSeparator) {
    SwarmParams params;
    params.dimension = 2;
    params.gloLoc = 0;
    params.funType = 6;
    Swarm swarm;
    swarm.allocate(3, 2);
    swarm.gBest = 3;
    swarm.pBestVal(3) = 1.0 / 3.0;
    swarm.pBest(3, 1) = 0.0001F;
    swarm.pBest(3, 2) = -1e7F;
    const FixedFormats formats("1/2/03 4:05", ',');
    // Fields that end exactly on a zone boundary still get a blank, so
    // the next one moves on a whole zone.
    EXPECT_EQ(formatReport(params, swarm, 12345678, formats),
              "Iter: 12345678               Best val: 0,333333333333333              "
              "1/2/03 4:05\r\n"
              "Neighd. size (0=global): 0   Fnctn# 6      #Dims 2\r\n"
              "Dim. 1        Pos. 0,0001\r\n"
              "Dim. 2        Pos. -1E+07\r\n");
}

class ResultsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("corvane_output_" + std::to_string(::getpid()) + "_" + test->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    const fs::path& dir() const { return dir_; }

    ThreeDimensionalRun run;
    FixedFormats formats{"24.12.2023 13:45:07", '.'};

private:
    fs::path dir_;
};

TEST_F(ResultsFileTest, AppendsAfterEarlierReportsOlderFirst) {
    const fs::path file = dir() / "psoutfil.txt";
    run.params.outFile = file.string();
    writeAll(file, "earlier run\r\n");

    EXPECT_EQ(appendReport(run.params, run.swarm, 57, formats), std::nullopt);
    run.swarm.pBestVal(2) = 0.25;
    const FixedFormats later("24.12.2023 13:46:00", '.');
    EXPECT_EQ(appendReport(run.params, run.swarm, 80, later), std::nullopt);

    EXPECT_EQ(readAll(file), "earlier run\r\n" + std::string(kThreeDimensionalReport) +
                                 formatReport(run.params, run.swarm, 80, later));
}

TEST_F(ResultsFileTest, CreatesARelativeNameInTheWorkingDirectory) {
    const fs::path before = fs::current_path();
    fs::current_path(dir());
    run.params.outFile = "psoutfil.txt";
    const auto message = appendReport(run.params, run.swarm, 57, formats);
    fs::current_path(before);

    EXPECT_EQ(message, std::nullopt);
    EXPECT_EQ(readAll(dir() / "psoutfil.txt"), kThreeDimensionalReport);
}

TEST_F(ResultsFileTest, NamesTheFileAndReasonWhenItCannotBeOpened) {
    const fs::path folder = dir() / "reports";
    fs::create_directories(folder);
    const fs::path kept = folder / "earlier.txt";
    writeAll(kept, "earlier run\r\n");
    struct Case {
        const char* what;
        fs::path name;
        int error;
    };
    const Case cases[] = {
        {"a directory", folder, EISDIR},
        {"a missing folder", dir() / "missing" / "psoutfil.txt", ENOENT},
        {"an empty name", "", ENOENT},
    };
    for (const Case& c : cases) {
        FixedFormats counted("24.12.2023 13:45:07", '.');
        run.params.outFile = c.name.string();
        EXPECT_EQ(appendReport(run.params, run.swarm, 57, counted),
                  failure(c.name.string(), c.error))
            << c.what;
        EXPECT_EQ(counted.clockReads, 0) << c.what << ": the clock is read only once open";
    }
    EXPECT_EQ(readAll(kept), "earlier run\r\n");
    EXPECT_FALSE(fs::exists(dir() / "missing"));
}

TEST_F(ResultsFileTest, NamesTheFileWhenWritingIsNotAllowed) {
    const fs::path file = dir() / "psoutfil.txt";
    writeAll(file, "earlier run\r\n");
    fs::permissions(file, fs::perms::owner_read);
    const WithoutDacOverride asAnyone;
    if (!WithoutDacOverride::modeBinds(asAnyone)) {
        GTEST_SKIP() << "root here cannot give up CAP_DAC_OVERRIDE, so the mode binds nothing";
    }
    run.params.outFile = file.string();
    EXPECT_EQ(appendReport(run.params, run.swarm, 57, formats), failure(file.string(), EACCES));
    EXPECT_EQ(readAll(file), "earlier run\r\n");
}

TEST_F(ResultsFileTest, NamesTheFileWhenTheDeviceIsFull) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    run.params.outFile = "/dev/full";
    EXPECT_EQ(appendReport(run.params, run.swarm, 57, formats), failure("/dev/full", ENOSPC));
}

// A file-size limit just past the earlier content makes the write stop
// part way, the way a filling disk does.
TEST_F(ResultsFileTest, TakesBackAPartialReport) {
    const fs::path file = dir() / "psoutfil.txt";
    const std::string earlier = "earlier run\r\n";
    writeAll(file, earlier);
    run.params.outFile = file.string();

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const rlim_t cap = earlier.size() + 10;
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < cap) {
        GTEST_SKIP() << "file-size limit already below the test's";
    }
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    tight.rlim_cur = cap;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    const auto message = appendReport(run.params, run.swarm, 57, formats);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(message, failure(file.string(), EFBIG));
    EXPECT_EQ(readAll(file), earlier);
}

}  // namespace
}  // namespace corvane
