#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace corvane {

// Threads that share out the parts of a job and sleep in the kernel
// between jobs, so that a program between generations takes no processor
// time; only for a job its caller follows at once with another do they
// stay awake a moment first. Whichever thread is free takes the next part:
// on a busy machine a thread the kernel has not yet woken holds nobody up.
class ThreadTeam {
public:
    // The calling thread and members - 1 workers, started here.
    explicit ThreadTeam(int members);
    ~ThreadTeam();
    ThreadTeam(const ThreadTeam&) = delete;
    ThreadTeam& operator=(const ThreadTeam&) = delete;
    ThreadTeam(ThreadTeam&&) = delete;
    ThreadTeam& operator=(ThreadTeam&&) = delete;

    int members() const { return static_cast<int>(workers_.size()) + 1; }

    // Runs body(part) once for every part 0..parts-1 on the team, the
    // calling thread among it, and returns when all parts have returned. A
    // body that throws ends the program. With another, the caller runs the
    // next job at once: the workers stay awake for it a little while.
    void run(int parts, const std::function<void(int)>& body, bool another = false) noexcept;

private:
    void serve();
    void takeParts(std::uint64_t claim);

    // Bumped for every job; idle workers wait on it.
    std::atomic<std::uint32_t> round_ = 0;
    // The job's round, its number of parts and the next part to take.
    std::atomic<std::uint64_t> claim_ = 0;
    // Parts of the job done; the caller waits on it.
    std::atomic<int> done_ = 0;
    std::atomic<bool> stopping_ = false;
    // Whether the round's caller runs another round straight after it.
    std::atomic<bool> another_ = false;
    // Valid while a part of the round is unfinished.
    const std::function<void(int)>* body_ = nullptr;
    // Last, so that the workers have stopped before the rest goes.
    std::vector<std::jthread> workers_;
};

// A team of the process's of the size asked for, lent to one caller until
// it goes out of scope: callers on several threads at once each get one of
// their own, and a job never wakes more threads than it may use. The teams
// stay for the life of the process.
class BorrowedTeam {
public:
    explicit BorrowedTeam(int members);
    ~BorrowedTeam();
    BorrowedTeam(const BorrowedTeam&) = delete;
    BorrowedTeam& operator=(const BorrowedTeam&) = delete;
    BorrowedTeam(BorrowedTeam&&) = delete;
    BorrowedTeam& operator=(BorrowedTeam&&) = delete;

    ThreadTeam& operator*() const { return *team_; }
    ThreadTeam* operator->() const { return team_.get(); }

private:
    std::unique_ptr<ThreadTeam> team_;
};

}  // namespace corvane
