#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

namespace corvane {

// Calls handed over from other threads (the engine's, the report writer's)
// to run on the window's thread, each once and in the order given, in
// nested event loops too (a message box's), as queued calls would. The
// call itself waits in a locked queue and only a bare wake-up crosses
// through Qt: a queued lambda is built on the posting thread and read on
// this one in code of ours, ordered only by Qt's own locks, which
// ThreadSanitizer cannot see.
class ThreadCalls final : public QObject {
    Q_OBJECT

public:
    // Lives on the thread that makes it, which runs the calls.
    ThreadCalls() = default;

    // From any thread. Calls still waiting when this goes are dropped, as
    // Qt drops the events of a deleted object.
    void post(std::function<void()> call);

private:
    Q_INVOKABLE void runNext();

    std::mutex mutex_;
    std::deque<std::function<void()>> waiting_;
};

}  // namespace corvane
