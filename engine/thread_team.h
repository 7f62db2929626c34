#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace corvane {

// Threads that run one job together and sleep in the kernel between jobs,
// so a program between generations takes no processor time. One caller at
// a time: teamRun() lends each caller a team of its own.
class ThreadTeam {
public:
    ThreadTeam() = default;
    ~ThreadTeam();
    ThreadTeam(const ThreadTeam&) = delete;
    ThreadTeam& operator=(const ThreadTeam&) = delete;
    ThreadTeam(ThreadTeam&&) = delete;
    ThreadTeam& operator=(ThreadTeam&&) = delete;

    // Runs job(member) for every member 0..members-1, member 0 on the
    // calling thread, and returns when all have returned. Starts the
    // workers it lacks; they stay for later jobs. A job that throws ends
    // the program, on the calling thread as on a worker.
    void run(int members, const std::function<void(int)>& job) noexcept;

private:
    void serve(int member, std::uint32_t seen);
    void grow(int workers);

    // A new job is a new round; workers sleep on it between jobs.
    std::atomic<std::uint32_t> round_ = 0;
    // Workers yet to finish the round; the caller sleeps on it.
    std::atomic<int> busy_ = 0;
    bool stopping_ = false;
    const std::function<void(int)>* job_ = nullptr;
    int members_ = 0;
    // Last, so that the workers have stopped before the rest goes.
    std::vector<std::jthread> workers_;
};

// Where the members of one job meet once between two phases: the last to
// arrive runs settle(), and none goes on before it has returned. Waits as
// the team's workers wait, polling a little before sleeping.
class MeetingPoint {
public:
    explicit MeetingPoint(int members) : toCome_(members) {}

    void arriveAndWait(const std::function<void()>& settle);

private:
    std::atomic<int> toCome_;
    std::atomic<std::uint32_t> open_ = 0;
};

// Runs job(member) for member 0..members-1 on a team of sleeping threads
// kept for the life of the process, member 0 on the calling thread.
// Callers on several threads at once each get a team of their own.
void teamRun(int members, const std::function<void(int)>& job);

}  // namespace corvane
