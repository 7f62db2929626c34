#include "engine/job_thread.h"

#include <pthread.h>

#include <utility>

namespace corvane {

void JobsInPlace::start(Job job) {
    // The flag is never raised: the caller cannot ask while its own job runs.
    static const std::atomic<bool> kGoOn{false};
    if (!stopped_) {
        job(kGoOn);
    }
}

JobThread::JobThread(const std::string& name, News news)
    : news_(std::move(news)), thread_([this](const std::stop_token& stop) { serve(stop); }) {
    // Seen by name in a debugger, top and /proc; the name is only a help.
    (void)::pthread_setname_np(thread_.native_handle(), name.c_str());
}

JobThread::~JobThread() { stop(); }

void JobThread::start(Job job) {
    const std::lock_guard lock(mutex_);
    if (thread_.get_stop_token().stop_requested()) {
        return;
    }
    if (!busy_ && waiting_.empty()) {
        giveUp_.store(false, std::memory_order_relaxed);
    }
    waiting_.push_back(std::move(job));
    changed_.notify_all();
}

bool JobThread::done() const {
    const std::lock_guard lock(mutex_);
    return !busy_ && waiting_.empty();
}

void JobThread::wait() const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_ && waiting_.empty(); });
}

void JobThread::giveUp() {
    const std::lock_guard lock(mutex_);
    giveUp_.store(true, std::memory_order_relaxed);
    waiting_.clear();
    changed_.notify_all();
}

void JobThread::stop() {
    {
        const std::lock_guard lock(mutex_);
        giveUp_.store(true, std::memory_order_relaxed);
        waiting_.clear();
        thread_.request_stop();
        changed_.notify_all();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
}

void JobThread::serve(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!changed_.wait(lock, stop, [this] { return !waiting_.empty(); })) {
            return;
        }
        const Job job = std::move(waiting_.front());
        waiting_.pop_front();
        busy_ = true;
        lock.unlock();
        job(giveUp_);
        lock.lock();
        busy_ = false;
        // The next job starts with the flag down, unless a stop raised it.
        if (!stop.stop_requested()) {
            giveUp_.store(false, std::memory_order_relaxed);
        }
        changed_.notify_all();
        if (news_) {
            lock.unlock();
            news_();
            lock.lock();
        }
    }
}

}  // namespace corvane
