#include "engine/thread_team.h"

#include <pthread.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane {

namespace {

// How long a thread polls before it sleeps: generations that follow each
// other closely then start without a wake-up, and 50 ms apart the threads
// are asleep long before the next.
constexpr auto kSpin = std::chrono::microseconds(50);

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Waits until word no longer holds seen, polling for a while first; the
// new value.
template <class T>
T awaitChange(const std::atomic<T>& word, T seen) {
    const auto pollUntil = std::chrono::steady_clock::now() + kSpin;
    for (unsigned poll = 1;; ++poll) {
        const T now = word.load(std::memory_order_acquire);
        if (now != seen) {
            return now;
        }
        if (poll % 64 == 0 && std::chrono::steady_clock::now() >= pollUntil) {
            break;
        }
        relax();
    }
    for (T now = seen;; now = word.load(std::memory_order_acquire)) {
        if (now != seen) {
            return now;
        }
        word.wait(seen, std::memory_order_acquire);
    }
}

// A caller's threads: they run one job together and wait for the next.
class ThreadTeam {
public:
    ThreadTeam() = default;
    ~ThreadTeam();
    ThreadTeam(const ThreadTeam&) = delete;
    ThreadTeam& operator=(const ThreadTeam&) = delete;
    ThreadTeam(ThreadTeam&&) = delete;
    ThreadTeam& operator=(ThreadTeam&&) = delete;

    // As teamRun, for two members or more; starts the workers it lacks,
    // which stay for later jobs.
    void run(int members, const std::function<void(int)>& job) noexcept;

private:
    void serve(int member, std::uint32_t seen);
    void grow(int workers);

    // A new job is a new round; workers wait on it between jobs.
    std::atomic<std::uint32_t> round_ = 0;
    // Workers yet to finish the round; the caller waits on it.
    std::atomic<int> busy_ = 0;
    bool stopping_ = false;
    const std::function<void(int)>* job_ = nullptr;
    int members_ = 0;
    // Last, so that the workers have stopped before the rest goes.
    std::vector<std::jthread> workers_;
};

ThreadTeam::~ThreadTeam() {
    stopping_ = true;
    round_.fetch_add(1, std::memory_order_release);
    round_.notify_all();
    workers_.clear();
}

void ThreadTeam::grow(int workers) {
    const std::uint32_t now = round_.load(std::memory_order_relaxed);
    while (static_cast<int>(workers_.size()) < workers) {
        const int member = static_cast<int>(workers_.size()) + 1;
        workers_.emplace_back([this, member, now] {
            // As top and the debugger list it.
            ::pthread_setname_np(::pthread_self(), "corvane-team");
            serve(member, now);
        });
    }
}

void ThreadTeam::serve(int member, std::uint32_t seen) {
    for (;;) {
        seen = awaitChange(round_, seen);
        if (stopping_) {
            return;
        }
        if (member < members_) {
            (*job_)(member);
        }
        // Every worker answers, members or not, so none still reads this
        // round's job when the caller sets the next.
        if (busy_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            busy_.notify_one();
        }
    }
}

void ThreadTeam::run(int members, const std::function<void(int)>& job) noexcept {
    grow(members - 1);
    job_ = &job;
    members_ = members;
    busy_.store(static_cast<int>(workers_.size()), std::memory_order_relaxed);
    round_.fetch_add(1, std::memory_order_release);
    round_.notify_all();
    job(0);
    for (int busy = busy_.load(std::memory_order_acquire); busy != 0;) {
        busy = awaitChange(busy_, busy);
    }
}

}  // namespace

void MeetingPoint::arriveAndWait(const std::function<void()>& settle) {
    if (toCome_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        settle();
        open_.store(1, std::memory_order_release);
        open_.notify_all();
        return;
    }
    awaitChange(open_, std::uint32_t{0});
}

namespace {

// Idle teams, each lent to one caller at a time.
class TeamPool {
public:
    std::unique_ptr<ThreadTeam> borrow() {
        const std::scoped_lock lock(mutex_);
        if (idle_.empty()) {
            return std::make_unique<ThreadTeam>();
        }
        std::unique_ptr<ThreadTeam> team = std::move(idle_.back());
        idle_.pop_back();
        return team;
    }
    void giveBack(std::unique_ptr<ThreadTeam> team) {
        const std::scoped_lock lock(mutex_);
        idle_.push_back(std::move(team));
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<ThreadTeam>> idle_;
};

}  // namespace

void teamRun(int members, const std::function<void(int)>& job) {
    if (members <= 1) {
        if (members == 1) {
            job(0);
        }
        return;
    }
    // Never destroyed: the process ends without waiting for its workers,
    // as it would end with any other thread asleep.
    static TeamPool& pool = *new TeamPool;  // NOLINT(cppcoreguidelines-owning-memory)
    std::unique_ptr<ThreadTeam> team = pool.borrow();
    team->run(members, job);
    pool.giveBack(std::move(team));
}

}  // namespace corvane
