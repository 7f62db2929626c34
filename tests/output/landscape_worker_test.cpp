#include "output/landscape_worker.h"

#include <gtest/gtest.h>

#include <atomic>

namespace corvane {
namespace {

LandscapeJob jobOf(FunctionCode function, int side) {
    return {{function, {-5.0, 5.0, -5.0, 5.0}, side, side, {1.0F, 2.0F}}, 1};
}

TEST(LandscapeWorker, ANewerJobDropsTheOneInHand) {
    std::atomic<int> ready = 0;
    LandscapeWorker worker([&ready] { ++ready; }, Parallelism{.threads = 1});
    // Long enough to be in hand when the next comes.
    worker.draw(jobOf(FunctionCode::schafferF6, 3000));
    worker.draw(jobOf(FunctionCode::rastrigin, 40));
    worker.draw(jobOf(FunctionCode::sphere, 30));
    worker.waitUntilIdle();
    const auto picture = worker.take();
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->job, jobOf(FunctionCode::sphere, 30));
    EXPECT_EQ(picture->pixels.size(), 30U * 30U);
    EXPECT_EQ(ready.load(), 1) << "only the newest is finished";
    EXPECT_FALSE(worker.take().has_value()) << "a picture is taken once";
}

TEST(LandscapeWorker, DrawsTheSamePixelsAsOnTheCallingThread) {
    LandscapeWorker worker([] {});
    const LandscapeJob job = jobOf(FunctionCode::griewank, 64);
    worker.draw(job);
    worker.waitUntilIdle();
    LandscapePicture here;
    ASSERT_TRUE(drawLandscape(job, here, Parallelism{.threads = 1}));
    const auto there = worker.take();
    ASSERT_TRUE(there.has_value());
    EXPECT_EQ(there->pixels, here.pixels);
}

}  // namespace
}  // namespace corvane
