#include "ui/thread_calls.h"

#include <QMetaObject>

#include <utility>

namespace corvane {

void ThreadCalls::post(std::function<void()> call) {
    {
        const std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(call));
    }
    // By name, so that Qt builds the event inside its own library.
    QMetaObject::invokeMethod(this, "runNext", Qt::QueuedConnection);
}

void ThreadCalls::runNext() {
    std::function<void()> call;
    {
        const std::lock_guard lock(mutex_);
        if (waiting_.empty()) {
            return;
        }
        call = std::move(waiting_.front());
        waiting_.pop_front();
    }
    call();
}

}  // namespace corvane
