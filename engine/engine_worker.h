#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace corvane {

// A thread of the engine's own, so that a caller's thread goes on while a
// scatter or a generation is computed: one job at a time, in the order
// given. A job learns from its flag when it should give up, and passes the
// flag on to the steps it runs (Parallelism::giveUp). Once done() or wait()
// says a job has ended, everything it wrote is visible to the caller.
class EngineWorker {
public:
    using Job = std::function<void(const std::atomic<bool>& giveUp)>;
    using News = std::function<void()>;

    // news is called on the worker's thread after each job, given up or
    // not, and whenever a job calls tell(); a window turns it into an event
    // on its own thread.
    explicit EngineWorker(News news = {});
    // As stop().
    ~EngineWorker();

    EngineWorker(const EngineWorker&) = delete;
    EngineWorker& operator=(const EngineWorker&) = delete;

    // Runs job on the worker's thread, once the job before it has ended;
    // after stop() the job is dropped.
    void start(Job job);
    // Whether the last job started has ended.
    bool done() const;
    void wait() const;
    // Asks the job in hand to end at its next slice of particles; returns
    // at once.
    void giveUp();
    // Gives up the job in hand, waits for it and ends the thread: no thread
    // of the engine is left running on its account.
    void stop();
    // For a job: calls news on the worker's thread, so the caller hears of
    // a stage the job has reached.
    void tell() const;
    // Whether the worker's thread is there, from construction to stop().
    bool running() const { return thread_.joinable(); }

private:
    void serve();

    News news_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Job job_;            // the job waiting to start
    bool busy_ = false;  // a job has been started and has not ended
    bool stopping_ = false;
    std::atomic<bool> giveUp_{false};
    std::thread thread_;
};

}  // namespace corvane
