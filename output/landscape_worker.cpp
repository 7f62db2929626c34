/*
 * Draws landscapes on one background thread that holds at most one waiting job and one finished
 * picture. draw() puts a job in waiting_ and raises giveUp_; run() takes it, draws with the mutex
 * released and leaves the result in finished_ for take(). The mutex guards these fields, and
 * giveUp_ is atomic because the drawing reads it without the lock.
 */
#include "output/landscape_worker.h"

#include <utility>

namespace corvane {

bool drawLandscape(const LandscapeJob& job, LandscapePicture& picture,
                   const Parallelism& parallelism) {
    if (!computeLandscape(job.request, picture.grid, parallelism)) {
        return false;
    }
    picture.job = job;
    picture.scale = scaleFor(picture.grid);
    picture.pixels.resize(picture.grid.values.size());
    colourLandscape(picture.grid, picture.scale, job.lineWidth, picture.pixels, parallelism);
    // Asked once more, since a request may come after the grid is done; on false the picture must
    // not be shown.
    return !askedToGiveUp(parallelism);
}

namespace {

Parallelism givingUpOn(Parallelism parallelism, const std::atomic<bool>& giveUp) {
    parallelism.giveUp = &giveUp;
    return parallelism;
}

}  // namespace

// thread_ is declared last, so run() starts with the other fields already built.
LandscapeWorker::LandscapeWorker(std::function<void()> ready, Parallelism parallelism)
    : ready_(std::move(ready)),
      parallelism_(givingUpOn(parallelism, giveUp_)),
      thread_([this] { run(); }) {}

LandscapeWorker::~LandscapeWorker() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        giveUp_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void LandscapeWorker::draw(LandscapeJob job) {
    {
        const std::lock_guard lock(mutex_);
        waiting_ = std::move(job);
        giveUp_ = true;
    }
    wake_.notify_all();
}

std::optional<LandscapePicture> LandscapeWorker::take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(finished_, std::nullopt);
}

void LandscapeWorker::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return !busy_ && !waiting_; });
}

void LandscapeWorker::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || waiting_.has_value(); });
        if (stopping_) {
            return;
        }
        const LandscapeJob job = *std::exchange(waiting_, std::nullopt);
        // Lowered under the lock that took the job, so a later draw() or the destructor can raise
        // it again without being overwritten.
        giveUp_ = false;
        busy_ = true;
        lock.unlock();
        LandscapePicture picture;
        const bool done = drawLandscape(job, picture, parallelism_);
        lock.lock();
        busy_ = false;
        // A job that came too late to stop the drawing still makes its picture stale, so it is
        // dropped.
        if (done && !waiting_) {
            finished_ = std::move(picture);
            // Released so that ready may call take() or draw(), which lock the same mutex.
            lock.unlock();
            ready_();
            lock.lock();
        }
        wake_.notify_all();
    }
}

}  // namespace corvane
