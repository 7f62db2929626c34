#include "ui/tick_timer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QSocketNotifier>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace corvane {
namespace {

// The descriptor the process would be given next.
int lowestFreeDescriptor() {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(fd);
    return fd;
}

constexpr qint64 nanoseconds(int milliseconds) {
    return static_cast<qint64>(milliseconds) * 1'000'000;
}

struct Kind {
    bool exact;
    const char* name;
};

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

const Kind kKinds[] = {{true, "Timerfd"}, {false, "QtFallback"}};

// Both kinds of the timer, with the time of every tick since the clock was
// last restarted.
class TickTimerTest : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        // No timerfd to be had: Qt's timer stands in.
        timer_ = GetParam().exact ? std::make_unique<TickTimer>()
                                  : std::make_unique<TickTimer>(-1, nullptr);
        ASSERT_EQ(timer_->isExact(), GetParam().exact);
        QObject::connect(timer_.get(), &TickTimer::timeout, timer_.get(),
                         [this] { ticksNs_.push_back(clock_.nsecsElapsed()); });
    }

    // Starts the timer and the clock its ticks are timed by.
    void start(int intervalMs) {
        ticksNs_.clear();
        timer_->setInterval(intervalMs);
        clock_.start();
        timer_->start();
    }

    bool waitForTicks(std::size_t count) {
        return QTest::qWaitFor([this, count] { return ticksNs_.size() >= count; }, 5000);
    }

    // Leaves an expiry due but undelivered: the event loop does not run.
    static void sleepPastIt(int intervalMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(4 * intervalMs));
    }

    std::unique_ptr<TickTimer> timer_;
    QElapsedTimer clock_;
    std::vector<qint64> ticksNs_;
};

TEST_P(TickTimerTest, TicksRepeatEveryIntervalAfterStartAndNeverSooner) {
    constexpr int kIntervalMs = 20;
    start(kIntervalMs);
    EXPECT_TRUE(timer_->isActive());
    EXPECT_EQ(timer_->interval(), kIntervalMs);
    ASSERT_TRUE(waitForTicks(3)) << ticksNs_.size() << " ticks";
    // Qt's timer may catch up on a late tick; only the first is bound to
    // come a whole interval after start().
    EXPECT_GE(ticksNs_.front(), nanoseconds(kIntervalMs));
    EXPECT_GE(ticksNs_.back(), nanoseconds(2 * kIntervalMs));
}

TEST_P(TickTimerTest, StopDropsAnExpiryThatIsDueButNotDelivered) {
    start(5);
    sleepPastIt(5);
    timer_->stop();
    EXPECT_FALSE(timer_->isActive());
    QTest::qWait(60);
    EXPECT_TRUE(ticksNs_.empty()) << ticksNs_.size() << " ticks after stop()";
}

TEST_P(TickTimerTest, RestartAfterStopWaitsTheNewIntervalAndTicksAgain) {
    start(5);
    ASSERT_TRUE(waitForTicks(1));
    sleepPastIt(5);
    timer_->stop();

    constexpr int kRestartMs = 40;
    start(kRestartMs);
    ASSERT_TRUE(waitForTicks(2)) << ticksNs_.size() << " ticks after the restart";
    EXPECT_GE(ticksNs_.front(), nanoseconds(kRestartMs))
        << "an expiry from before stop() came through";
    timer_->stop();
    QTest::qWait(3 * kRestartMs);
    EXPECT_EQ(ticksNs_.size(), 2U);
}

TEST_P(TickTimerTest, AZeroIntervalTicksWheneverTheEventLoopIsFree) {
    start(0);
    ASSERT_TRUE(waitForTicks(3)) << ticksNs_.size() << " ticks";
}

INSTANTIATE_TEST_SUITE_P(Both, TickTimerTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return std::string(info.param.name);
                         });

// The event loop may have found the timerfd readable before a stop() in the
// same pass (a click handled first) disarmed it; its report must not tick.
TEST(TickTimer, AReadinessReportThatOutlivesStopDeliversNoTick) {
    TickTimer timer;
    ASSERT_TRUE(timer.isExact());
    int ticks = 0;
    QObject::connect(&timer, &TickTimer::timeout, &timer, [&ticks] { ++ticks; });
    timer.setInterval(5);
    timer.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    timer.stop();

    auto* notifier = timer.findChild<QSocketNotifier*>();
    ASSERT_NE(notifier, nullptr);
    QEvent readable(QEvent::SockAct);
    QCoreApplication::sendEvent(notifier, &readable);
    EXPECT_EQ(ticks, 0);
}

TEST(TickTimer, DestructionClosesItsTimerfd) {
    const int before = lowestFreeDescriptor();
    {
        TickTimer timer;
        ASSERT_TRUE(timer.isExact());
        EXPECT_NE(lowestFreeDescriptor(), before);
    }
    EXPECT_EQ(lowestFreeDescriptor(), before);
}

}  // namespace
}  // namespace corvane
