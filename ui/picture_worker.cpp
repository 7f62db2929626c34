/*
 * Passes drawing jobs to one background thread and the pictures back. draw() fills waiting_, run()
 * empties it and fills finished_, and take() empties that, all under mutex_. The thread and
 * waitUntilIdle share one condition variable, hence notify_all.
 */
#include "ui/picture_worker.h"

#include <utility>

namespace corvane {

// thread_ is the last member, so everything run() touches exists before it starts.
PictureWorker::PictureWorker(std::function<void()> ready)
    : ready_(std::move(ready)), thread_([this] { run(); }) {}

PictureWorker::~PictureWorker() {
    {
        const std::lock_guard lock(mutex_);
        // A picture being drawn is still finished; a waiting job is dropped.
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void PictureWorker::draw(LandscapeScene scene, QSize size, double pixelRatio, QPalette palette) {
    {
        const std::lock_guard lock(mutex_);
        waiting_ = Job{std::move(scene), size, pixelRatio, std::move(palette)};
    }
    wake_.notify_all();
}

std::optional<QImage> PictureWorker::take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(finished_, std::nullopt);
}

void PictureWorker::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return !busy_ && !waiting_; });
}

void PictureWorker::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || waiting_.has_value(); });
        if (stopping_) {
            return;
        }
        const Job job = *std::exchange(waiting_, std::nullopt);
        busy_ = true;
        lock.unlock();
        QImage picture = landscapeImage(job.scene, job.size, job.pixelRatio, job.palette);
        lock.lock();
        busy_ = false;
        finished_ = std::move(picture);
        lock.unlock();
        // Called unlocked, so the callback may call take() without deadlock.
        ready_();
        lock.lock();
        wake_.notify_all();
    }
}

}  // namespace corvane
