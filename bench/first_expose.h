#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>

namespace corvane::bench {

// Watches a shown widget's window and, the first time it is exposed (on
// screen, or on the offscreen platform's surface), prints the wall-clock
// time in nanoseconds since the epoch, the clock of `date +%s%N`, and calls
// then.
class FirstExpose final : public QObject {
public:
    FirstExpose(QWidget& widget, std::function<void()> then) : then_(std::move(then)) {
        widget.winId();  // creates the native window, so there is one to watch
        widget.windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!done_ && event->type() == QEvent::Expose &&
            static_cast<QWindow*>(watched)->isExposed()) {
            done_ = true;
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            std::printf("exposed_ns %lld\n",
                        static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
            std::fflush(stdout);
            then_();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> then_;
    bool done_ = false;
};

}  // namespace corvane::bench
