#include "engine/thread_team.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <mutex>

#include <immintrin.h>

namespace corvane {

namespace {

// Waits until word no longer holds seen, asleep in the kernel (a futex)
// after the few checks the library makes first; the new value. Polling for
// longer was tried: it sped up steps in quick succession but, on the busy
// machine, let the window miss its ticks now and then, where a thread woken
// from its sleep runs at once.
template <class T>
T awaitChange(const std::atomic<T>& word, T seen) {
    for (T now = seen;; now = word.load(std::memory_order_acquire)) {
        if (now != seen) {
            return now;
        }
        word.wait(seen, std::memory_order_acquire);
    }
}

// Waits awake until word no longer holds seen, for at most kAwakeFor.
// Between the two phases of one generation the gap is a part's length at
// most, and a worker put to sleep in it costs the caller a kernel wake-up
// (several microseconds each on a virtual machine) before the second phase
// can start.
constexpr auto kAwakeFor = std::chrono::microseconds(200);

template <class T>
void awaitChangeAwake(const std::atomic<T>& word, T seen) {
    const auto until = std::chrono::steady_clock::now() + kAwakeFor;
    do {
        for (int k = 0; k < 64; ++k) {
            if (word.load(std::memory_order_acquire) != seen) {
                return;
            }
            _mm_pause();
        }
    } while (std::chrono::steady_clock::now() < until);
}

// claim_ holds the round in its high 24 bits, the parts in the next 20 and
// the next part to take in the low 20; a round needs telling only from the
// few before it.
constexpr unsigned kPartBits = 20;
constexpr std::uint64_t kPartMask = (std::uint64_t{1} << kPartBits) - 1;
constexpr std::uint32_t kRoundMask = (std::uint32_t{1} << 24U) - 1;

constexpr std::uint64_t claimOf(std::uint32_t round, int parts) {
    return std::uint64_t{round & kRoundMask} << (2 * kPartBits) | static_cast<std::uint64_t>(parts)
                                                                      << kPartBits;
}
constexpr int partsIn(std::uint64_t claim) {
    return static_cast<int>(claim >> kPartBits & kPartMask);
}
constexpr int nextIn(std::uint64_t claim) { return static_cast<int>(claim & kPartMask); }
constexpr std::uint64_t roundOf(std::uint64_t claim) { return claim >> (2 * kPartBits); }

}  // namespace

ThreadTeam::~ThreadTeam() {
    stopping_.store(true, std::memory_order_relaxed);
    round_.fetch_add(1, std::memory_order_release);
    round_.notify_all();
    workers_.clear();
}

void ThreadTeam::takeParts(std::uint64_t claim) {
    const std::uint64_t round = roundOf(claim);
    const int parts = partsIn(claim);
    while (roundOf(claim) == round && nextIn(claim) < parts) {
        if (!claim_.compare_exchange_weak(claim, claim + 1, std::memory_order_acq_rel,
                                          std::memory_order_acquire)) {
            continue;
        }
        // The part taken keeps the round, and so the body, from ending.
        (*body_)(nextIn(claim));
        if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == parts) {
            done_.notify_one();
        }
        claim = claim_.load(std::memory_order_acquire);
    }
}

ThreadTeam::ThreadTeam(int members) {
    workers_.reserve(static_cast<std::size_t>(std::max(members - 1, 0)));
    for (int worker = 1; worker < members; ++worker) {
        workers_.emplace_back([this] {
            // As top and the debugger list it.
            ::pthread_setname_np(::pthread_self(), "corvane-team");
            serve();
        });
    }
}

void ThreadTeam::serve() {
    std::uint32_t seen = 0;
    for (;;) {
        seen = awaitChange(round_, seen);
        if (stopping_.load(std::memory_order_relaxed)) {
            return;
        }
        const bool another = another_.load(std::memory_order_relaxed);
        takeParts(claim_.load(std::memory_order_acquire));
        if (another) {
            awaitChangeAwake(round_, seen);
        }
    }
}

void ThreadTeam::run(int parts, const std::function<void(int)>& body, bool another) noexcept {
    if (parts < 1) {
        return;
    }
    // More parts than a claim counts are dealt out a claim's worth at a time.
    if (static_cast<std::uint64_t>(parts) > kPartMask) {
        const int most = static_cast<int>(kPartMask);
        for (int first = 0; first < parts; first += most) {
            const std::function<void(int)> shifted = [&body, first](int part) {
                body(first + part);
            };
            run(std::min(most, parts - first), shifted);
        }
        return;
    }
    if (workers_.empty() || parts == 1) {
        for (int part = 0; part < parts; ++part) {
            body(part);
        }
        return;
    }
    const std::uint32_t round = round_.load(std::memory_order_relaxed) + 1;
    body_ = &body;
    another_.store(another, std::memory_order_relaxed);
    done_.store(0, std::memory_order_relaxed);
    const std::uint64_t claim = claimOf(round, parts);
    claim_.store(claim, std::memory_order_release);
    round_.store(round, std::memory_order_release);
    round_.notify_all();
    takeParts(claim);
    for (int done = done_.load(std::memory_order_acquire); done != parts;) {
        done = awaitChange(done_, done);
    }
}

namespace {

// Idle teams, each lent to one caller at a time; a team of each size a
// caller has asked for. Never destroyed: the
// process ends without waiting for its workers, as it would end with any
// other thread asleep.
class TeamPool {
public:
    static TeamPool& shared() {
        static TeamPool& pool = *new TeamPool;  // NOLINT(cppcoreguidelines-owning-memory)
        return pool;
    }

    std::unique_ptr<ThreadTeam> borrow(int members) {
        const std::scoped_lock lock(mutex_);
        const auto fits = std::find_if(idle_.begin(), idle_.end(), [members](const auto& team) {
            return team->members() == members;
        });
        if (fits == idle_.end()) {
            return std::make_unique<ThreadTeam>(members);
        }
        std::unique_ptr<ThreadTeam> team = std::move(*fits);
        idle_.erase(fits);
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

BorrowedTeam::BorrowedTeam(int members) : team_(TeamPool::shared().borrow(std::max(members, 1))) {}

BorrowedTeam::~BorrowedTeam() { TeamPool::shared().giveBack(std::move(team_)); }

}  // namespace corvane
