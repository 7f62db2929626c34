#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace corvane {

// Runs jobs one at a time, in the order given. A job learns from its flag
// when it should give up, and passes the flag on to the steps it runs
// (Parallelism::giveUp, ReaderWait::giveUp). Once done() or wait() says the
// jobs have ended, everything they wrote is visible to the caller.
class JobRunner {
public:
    using Job = std::function<void(const std::atomic<bool>& giveUp)>;

    virtual ~JobRunner() = default;
    // Runs job once the jobs given before it have ended; after stop() the
    // job is dropped.
    virtual void start(Job job) = 0;
    // Whether every job started has ended.
    virtual bool done() const = 0;
    virtual void wait() const = 0;
    // Asks the job in hand to end at its next slice of work, and drops
    // those still waiting to start; returns at once.
    virtual void giveUp() = 0;
    // Gives up the jobs, waits for the one in hand and ends: nothing runs
    // on their account any more.
    virtual void stop() = 0;
};

// Every job at once in the caller's thread, whose wait it is: what the
// batch, whose runs are threads already, and the tests that step a run
// by hand use.
class JobsInPlace final : public JobRunner {
public:
    void start(Job job) override;
    bool done() const override { return true; }
    void wait() const override {}
    void giveUp() override {}
    void stop() override { stopped_ = true; }

private:
    bool stopped_ = false;
};

// A thread of its own, so that the caller's thread goes on while a job
// runs: a scatter or a generation for the window, a report for a reader
// that takes it slowly.
class JobThread final : public JobRunner {
public:
    using News = std::function<void()>;

    // name is the thread's, as a debugger and top show it (at most 15
    // bytes). news is called on the thread after each job, given up or
    // not; a window turns it into an event on its own thread.
    explicit JobThread(const std::string& name, News news = {});
    // As stop().
    ~JobThread() override;

    JobThread(const JobThread&) = delete;
    JobThread& operator=(const JobThread&) = delete;

    void start(Job job) override;
    bool done() const override;
    void wait() const override;
    void giveUp() override;
    void stop() override;
    // Whether the thread is there, from construction to stop().
    bool running() const { return thread_.joinable(); }

private:
    void serve(const std::stop_token& stop);

    News news_;
    mutable std::mutex mutex_;
    mutable std::condition_variable_any changed_;
    std::deque<Job> waiting_;
    bool busy_ = false;  // a job has been taken and has not ended
    std::atomic<bool> giveUp_{false};
    // Last: its thread uses everything above.
    std::jthread thread_;
};

}  // namespace corvane
