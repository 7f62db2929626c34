#pragma once

#include <QObject>

class QSocketNotifier;
class QTimer;

namespace corvane {

// The window's generation timer, Timer1: a repeating timer whose ticks come
// on time to the microsecond.
// Qt's own timers round every wait up to a whole millisecond, half a
// millisecond late on average at every generation; a kernel timerfd watched
// by a socket notifier is not rounded. Where no timerfd can be made, a
// precise QTimer stands in. Like QTimer, the first tick comes one interval
// after start(), and none comes after stop().
class TickTimer final : public QObject {
    Q_OBJECT

public:
    explicit TickTimer(QObject* parent = nullptr);
    // Ticks from timerfd, which it then owns, or from the stand-in when
    // timerfd is negative (no timerfd could be made).
    TickTimer(int timerfd, QObject* parent);
    ~TickTimer() override;

    TickTimer(const TickTimer&) = delete;
    TickTimer& operator=(const TickTimer&) = delete;

    // Takes effect at the next start().
    void setInterval(int milliseconds);
    int interval() const { return interval_; }
    void start();
    void stop();
    bool isActive() const { return active_; }
    // False when Qt's millisecond timer stands in for the kernel's.
    bool isExact() const { return fd_ >= 0; }

Q_SIGNALS:
    void timeout();

private:
    void onReadable();

    int fd_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* fallback_ = nullptr;
    int interval_ = 0;
    bool active_ = false;
};

}  // namespace corvane
