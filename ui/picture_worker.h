#pragma once

#include <QImage>
#include <QPalette>
#include <QSize>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "ui/landscape_picture.h"

namespace corvane {

// Draws landscape pictures through landscapeImage on a thread of its own,
// so that a swarm of tens of thousands of markers never holds the window's
// thread: the window paints the last picture that is ready. Only the
// newest scene waiting is kept; `ready` is called on that thread each
// time a picture is finished.
class PictureWorker {
public:
    explicit PictureWorker(std::function<void()> ready);
    ~PictureWorker();

    PictureWorker(const PictureWorker&) = delete;
    PictureWorker& operator=(const PictureWorker&) = delete;

    void draw(LandscapeScene scene, QSize size, double pixelRatio, QPalette palette);
    // The last finished picture, once; nullopt when none has come since.
    std::optional<QImage> take();
    // Until nothing is waiting or being drawn; for tests and benchmarks.
    void waitUntilIdle();

private:
    struct Job {
        LandscapeScene scene;
        QSize size;
        double pixelRatio;
        QPalette palette;
    };

    void run();

    std::function<void()> ready_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> waiting_;
    std::optional<QImage> finished_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace corvane
