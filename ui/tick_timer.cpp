#include "ui/tick_timer.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace corvane {

namespace {

constexpr long kNanosecondsPerMillisecond = 1'000'000;

timespec fromMilliseconds(int milliseconds) {
    return {milliseconds / 1000, (milliseconds % 1000) * kNanosecondsPerMillisecond};
}

// The first expiry, relative to now, and the period.
void setTime(int fd, const itimerspec& time) { ::timerfd_settime(fd, 0, &time, nullptr); }

}  // namespace

TickTimer::TickTimer(QObject* parent)
    : TickTimer(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC), parent) {}

TickTimer::TickTimer(int timerfd, QObject* parent) : QObject(parent), fd_(timerfd) {
    if (fd_ >= 0) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { onReadable(); });
    } else {
        fallback_ = new QTimer(this);
        fallback_->setTimerType(Qt::PreciseTimer);
        connect(fallback_, &QTimer::timeout, this, &TickTimer::timeout);
    }
}

TickTimer::~TickTimer() {
    if (fd_ >= 0) {
        // The notifier must not watch a closed descriptor.
        notifier_->setEnabled(false);
        ::close(fd_);
    }
}

void TickTimer::setInterval(int milliseconds) { interval_ = std::max(milliseconds, 0); }

void TickTimer::start() {
    active_ = true;
    if (fallback_ != nullptr) {
        fallback_->start(interval_);
        return;
    }
    // An all-zero time would disarm the timerfd: a zero interval waits the
    // shortest time instead, so ticks come whenever the event loop is free,
    // as with QTimer.
    const timespec every = interval_ > 0 ? fromMilliseconds(interval_) : timespec{0, 1};
    setTime(fd_, {every, every});
}

void TickTimer::stop() {
    active_ = false;
    if (fallback_ != nullptr) {
        fallback_->stop();
        return;
    }
    // Disarming also clears the expiries not yet read: a stopped timer holds
    // none back for the next start().
    setTime(fd_, {});
}

void TickTimer::onReadable() {
    // The event loop may have seen the descriptor readable before a stop()
    // in the same pass cleared it; only an expiry still there is a tick.
    std::uint64_t expiries = 0;
    if (::read(fd_, &expiries, sizeof expiries) != sizeof expiries || expiries == 0) {
        return;
    }
    Q_EMIT timeout();
}

}  // namespace corvane
