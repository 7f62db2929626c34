/*
 * Checks how a ReportCourier delivers reports. A write that needs no reader is finished inside
 * append, which returns its failure; one that a FIFO's reader holds up is finished after append
 * has returned, and its failure goes to the callback given at construction. The fixture collects
 * those messages under a mutex, and the tests read them after wait() or stop() has settled what
 * was pending.
 */
#include "output/report_courier.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/held_fifo.h"
#include "tests/support/scratch_dir.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// More than a pipe holds, in lines that show where a cut or a mix falls.
std::string report(char mark, std::size_t lines = 20000) {
    std::string text;
    for (std::size_t k = 0; k < lines; ++k) {
        // The digits of 0 to 19999 come to 88,890 bytes, and the mark with CR LF adds 3 a line:
        // 148,890 bytes, against the 65,536 of a default Linux pipe.
        text += mark + std::to_string(k) + "\r\n";
    }
    return text;
}

std::string failure(const std::string& name, const std::string& why) {
    return "The report could not be written to \"" + name + "\": " + why + ".";
}

class ReportCourierTest : public ::testing::Test {
protected:
    std::vector<std::string> messages() {
        const std::lock_guard lock(mutex_);
        return messages_;
    }
    ReportCourier::Failed recorder() {
        // The callback may run on another thread than the test's, hence the lock. It holds the
        // fixture's address, which stays valid because each courier is a local of the test body
        // and ends before the fixture.
        return [this](const std::string& message) {
            const std::lock_guard lock(mutex_);
            messages_.push_back(message);
        };
    }
    fs::path path(const char* name) const { return scratch_.path() / name; }

private:
    ScratchDir scratch_{"corvane-courier-"};
    std::mutex mutex_;
    std::vector<std::string> messages_;
};

// What needs no reader goes as appendToFile writes it, its message
// returned to the caller.
TEST_F(ReportCourierTest, WhatNeedsNoWaitIsWrittenAtOnce) {
    ReportCourier courier(recorder());
    const std::string file = path("results.txt").string();
    std::ofstream(file) << "earlier\r\n";
    EXPECT_EQ(courier.append(file, [] { return report('a'); }), std::nullopt);
    EXPECT_EQ(readFile(file), "earlier\r\n" + report('a')) << "in the file as append returns";

    // Joining an empty name leaves the path of the scratch directory itself, which cannot be
    // opened for writing.
    EXPECT_EQ(courier.append(path("").string(), [] { return std::string("x"); }),
              failure(path("").string(), "Is a directory"));
    if (fs::exists("/dev/full")) {
        EXPECT_EQ(courier.append("/dev/full", [] { return report('b'); }),
                  failure("/dev/full", "No space left on device"));
    }
    EXPECT_TRUE(courier.idle());
    EXPECT_TRUE(messages().empty());
}

TEST_F(ReportCourierTest, AReaderThatTakesNothingHoldsNeitherTheCallerNorTheCourier) {
    HeldFifo held(path("fifo"));
    ASSERT_TRUE(held.ready());
    ReportCourier courier(recorder(), milliseconds(100));
    const std::string text = report('a');

    EXPECT_EQ(courier.append(held.path(), [&] { return std::string(text); }), std::nullopt);
    EXPECT_FALSE(courier.idle()) << "the caller goes on while the report waits for its reader";
    courier.wait();

    // Nothing is read, so exactly one pipeful goes in before the 100 ms run out: with a 64 KiB
    // pipe, 65536 of 148890 bytes.
    EXPECT_EQ(messages(), std::vector{failure(held.path(),
                                              "the reader stopped taking data, so the report was "
                                              "cut after " +
                                                  std::to_string(held.capacity()) + " of " +
                                                  std::to_string(text.size()) + " bytes")});
}

TEST_F(ReportCourierTest, ASlowReaderReceivesEveryReportWholeInTheOrderHandedOver) {
    HeldFifo held(path("fifo"));
    ASSERT_TRUE(held.ready());
    ReportCourier courier(recorder(), milliseconds(200));
    held.readSlowly(8192, milliseconds(1));
    std::string sent;
    for (const char mark : {'a', 'b', 'c'}) {
        const std::string text = report(mark);
        // The lambda refers to text, which ends with this round of the loop, so the test relies on
        // append calling it before returning, even for a report that has to queue.
        EXPECT_EQ(courier.append(held.path(), [&] { return std::string(text); }), std::nullopt);
        sent += text;
    }
    // The order matters: stop() gives up what is still pending, so wait() must first see all three
    // reports through.
    courier.wait();
    courier.stop();
    // Compared with == so that a failure prints the note and not two texts of 446,670 bytes.
    EXPECT_TRUE(held.received() == sent) << "torn or out of order";
    EXPECT_TRUE(messages().empty());
}

// A report handed over holds back the next, whatever its file, so that
// one for the same reader never overtakes it.
TEST_F(ReportCourierTest, AReportHandedOverHoldsBackTheNext) {
    HeldFifo stalled(path("stalled"));
    HeldFifo open(path("open"));
    ASSERT_TRUE(stalled.ready() && open.ready());
    ReportCourier courier(recorder(), milliseconds(100));
    ASSERT_EQ(courier.append(stalled.path(), [] { return report('a'); }), std::nullopt);
    ASSERT_FALSE(courier.idle());

    ASSERT_EQ(courier.append(open.path(), [] { return std::string("b\r\n"); }), std::nullopt);
    // Three bytes would fit into this empty pipe at once, so the stalled report alone can be
    // holding them back. The check has to come before that report's 100 ms are over.
    EXPECT_EQ(open.queued(), 0U) << "written while the earlier report still waited";
    open.readSlowly(8192, milliseconds(0));
    courier.wait();
    courier.stop();
    EXPECT_EQ(open.received(), "b\r\n");
    EXPECT_EQ(messages().size(), 1U) << "the stalled one alone";
}

TEST_F(ReportCourierTest, StopGivesUpTheReportInHandWithoutAMessage) {
    HeldFifo held(path("fifo"));
    ASSERT_TRUE(held.ready());
    // Long beside the 50 ms between the courier's looks at its flag.
    ReportCourier courier(recorder(), std::chrono::seconds(3));
    ASSERT_EQ(courier.append(held.path(), [] { return report('a'); }), std::nullopt);
    ASSERT_EQ(courier.append(held.path(), [] { return report('b'); }), std::nullopt);

    const auto start = std::chrono::steady_clock::now();
    courier.stop();
    // Two seconds lie below the 3 s limit, so a stop that waited for even one report to time out
    // would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(courier.idle());
    EXPECT_TRUE(messages().empty());
    // Every end the courier held is closed: the reader meets the end.
    held.readSlowly(65536, milliseconds(0));
    // One pipeful of the first report went in before the stop; the second, still queued, left no
    // byte.
    EXPECT_EQ(held.received(), report('a').substr(0, held.capacity()));
}

}  // namespace
}  // namespace corvane
