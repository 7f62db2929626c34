/*
 * Hands one job at a time from callers to a single thread through job_ and busy_, both guarded by
 * mutex_. start() fills the slot; serve() empties it, runs the job unlocked and then clears busy_.
 * One condition variable carries these changes, so each waiter rechecks its own predicate.
 */
#include "engine/engine_worker.h"

#include <pthread.h>

#include <utility>

namespace corvane {

EngineWorker::EngineWorker(News news) : news_(std::move(news)), thread_([this] { serve(); }) {
    // Seen by name in a debugger, top and /proc; the name is only a help.
    (void)::pthread_setname_np(thread_.native_handle(), "corvane-engine");
}

EngineWorker::~EngineWorker() { stop(); }

void EngineWorker::start(Job job) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    if (stopping_) {
        return;
    }
    job_ = std::move(job);
    busy_ = true;
    // Cleared only once the earlier job has ended, so a flag raised for that one does not stop
    // this one.
    giveUp_.store(false, std::memory_order_relaxed);
    changed_.notify_all();
}

bool EngineWorker::done() const {
    const std::lock_guard lock(mutex_);
    return !busy_;
}

void EngineWorker::wait() const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
}

void EngineWorker::giveUp() { giveUp_.store(true, std::memory_order_relaxed); }

void EngineWorker::stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        giveUp_.store(true, std::memory_order_relaxed);
        changed_.notify_all();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    // A job still waiting to start was dropped.
    const std::lock_guard lock(mutex_);
    // Clearing busy_ releases wait() callers that a dropped job would otherwise leave blocked.
    job_ = nullptr;
    busy_ = false;
    changed_.notify_all();
}

void EngineWorker::tell() const {
    if (news_) {
        news_();
    }
}

void EngineWorker::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return job_ != nullptr || stopping_; });
        if (stopping_) {
            return;
        }
        const Job job = std::exchange(job_, nullptr);
        lock.unlock();
        job(giveUp_);
        lock.lock();
        busy_ = false;
        changed_.notify_all();
        // Unlocked so that news_ can call done() without deadlocking on mutex_.
        lock.unlock();
        tell();
        lock.lock();
    }
}

}  // namespace corvane
