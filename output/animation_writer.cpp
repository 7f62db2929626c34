/*
 * Passes frames from the caller to an encoding thread through a bounded queue: add() puts them in,
 * encodeFrames() takes them out in order, and finish() sets closing_ and joins. One mutex guards
 * the queue, both flags and the failure, and changed_ tells both sides of a change. Once the
 * thread runs, it alone uses the encoder, so encoding needs no lock.
 */
#include "output/animation_writer.h"

#include <utility>

namespace corvane {

AnimationStart AnimationWriter::start(const std::string& fileName,
                                      const AnimationSettings& settings) {
    std::string failure;
    std::unique_ptr<AnimationEncoder> encoder = AnimationEncoder::open(fileName, settings, failure);
    if (!encoder) {
        return {nullptr, failure};
    }
    return {std::unique_ptr<AnimationWriter>(new AnimationWriter(std::move(encoder))),
            std::nullopt};
}

// fileName_ is declared before encoder_, so the name is read before the pointer is moved.
AnimationWriter::AnimationWriter(std::unique_ptr<AnimationEncoder> encoder)
    : fileName_(encoder->fileName()), encoder_(std::move(encoder)) {
    thread_ = std::thread([this] { encodeFrames(); });
}

AnimationWriter::~AnimationWriter() { finish(); }

bool AnimationWriter::add(RgbaFrame frame) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.size() < kQueuedFrames || stopped_; });
    if (stopped_ || closing_) {
        return false;
    }
    queue_.push_back(std::move(frame));
    changed_.notify_all();
    return true;
}

std::optional<std::string> AnimationWriter::failure() const {
    const std::lock_guard lock(mutex_);
    return failure_;
}

std::optional<std::string> AnimationWriter::finish() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    // A second call, such as the destructor's after finish(), finds nothing to join and returns
    // the same failure.
    if (thread_.joinable()) {
        thread_.join();
    }
    return failure();
}

void AnimationWriter::encodeFrames() {
    std::unique_lock lock(mutex_);
    std::optional<std::string> failure;
    while (!failure) {
        changed_.wait(lock, [this] { return !queue_.empty() || closing_; });
        if (queue_.empty()) {
            break;
        }
        RgbaFrame frame = std::move(queue_.front());
        queue_.pop_front();
        changed_.notify_all();
        lock.unlock();
        failure = encoder_->add(frame.view());
        lock.lock();
    }
    stopped_ = true;
    // Frames left after a failure are dropped, and an add() waiting for room wakes to return
    // false.
    queue_.clear();
    changed_.notify_all();
    lock.unlock();
    if (!failure) {
        failure = encoder_->finish();
    }
    encoder_.reset();
    lock.lock();
    failure_ = std::move(failure);
}

}  // namespace corvane
