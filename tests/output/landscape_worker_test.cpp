/*
 * Drives a LandscapeWorker through one sequence, draw, then waitUntilIdle, then take, and checks
 * the picture that comes out. The expected pixels come from drawLandscape, called directly on the
 * test's own thread with the same job. The last test leaves the worker aside and calls
 * drawLandscape alone, comparing digests of its pixels with pinned ones and one thread's picture
 * with that of five.
 */
#include "output/landscape_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

namespace corvane {
namespace {

// Equal arguments give equal jobs, which the comparison with picture->job relies on. The side is
// both width and height, so a side of 30 gives 900 pixels.
LandscapeJob jobOf(FunctionCode function, int side) {
    return {{function, {-5.0, 5.0, -5.0, 5.0}, side, side, {1.0F, 2.0F}}, 1};
}

TEST(LandscapeWorker, ANewerJobDropsTheOneInHand) {
    // Declared before the worker, so it is destroyed after it: the callback holds a reference to
    // it. It is atomic because the callback may run on another thread.
    std::atomic<int> ready = 0;
    LandscapeWorker worker([&ready] { ++ready; }, Parallelism{.threads = 1});
    // Long enough to be in hand when the next comes.
    worker.draw(jobOf(FunctionCode::schafferF6, 3000));
    // Replaced by the next job whether or not its drawing has begun, so the count of 1 below holds
    // however the threads are timed.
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

// FNV-1a over the pixels' bytes.
std::uint64_t digestOf(const std::vector<std::uint32_t>& pixels) {
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const std::uint32_t pixel : pixels) {
        unsigned char bytes[sizeof pixel];
        std::memcpy(bytes, &pixel, sizeof pixel);
        for (const unsigned char byte : bytes) {
            // The XOR comes before the multiplication; swapping them would change the digests. The
            // product wraps at 64 bits, as unsigned arithmetic does.
            hash = (hash ^ byte) * 0x100000001B3ULL;
        }
    }
    return hash;
}

// Values for the dimensions from 3 up, so dimension 2 gives none and dimension 30 gives 28. They
// repeat every seven dimensions between -1.1 (d = 7) and 1.12 (d = 6); d = 3 gives 0.01.
std::vector<float> heldOf(int dimension) {
    std::vector<float> held;
    for (int d = 3; d <= dimension; ++d) {
        held.push_back(0.37F * static_cast<float>(d % 7) - 1.1F);
    }
    return held;
}

// The pixels of fixed pictures, pinned: on a linear and on a logarithmic
// scale, with thin and wide lines, at sizes no vector width divides. They
// are the same on every CPU and on any number of threads; a faster drawing
// must leave them as they are.
TEST(LandscapeWorker, FixedPicturesKeepTheirPixels) {
    struct Case {
        FunctionCode function;
        int dimension;
        PlaneView view;
        int lineWidth;
        // Not part of the job: it is the scale the drawing is expected to choose by itself.
        bool logarithmic;
        std::uint64_t digest;
    };
    const Case cases[] = {
        {FunctionCode::sphere, 2, {-100.0, 100.0, -60.0, 60.0}, 1, false, 13649688110353993457ULL},
        {FunctionCode::sphere, 30, {-3.0, 2.5, -1.5, 2.0}, 3, true, 13655847895110483945ULL},
        {FunctionCode::rosenbrock, 2, {-2.0, 2.0, -1.0, 3.0}, 2, true, 6620040300238921015ULL},
        {FunctionCode::rosenbrock,
         30,
         {-30.0, 30.0, -20.0, 20.0},
         1,
         true,
         15145327362836501330ULL},
        {FunctionCode::rastrigin, 2, {-5.12, 5.12, -3.0, 3.0}, 2, false, 17542409941776979370ULL},
        {FunctionCode::rastrigin,
         30,
         {-100.0, 100.0, -60.0, 60.0},
         3,
         false,
         10018777114162819298ULL},
        {FunctionCode::griewank,
         2,
         {-600.0, 600.0, -300.0, 300.0},
         1,
         false,
         13356049108489880798ULL},
        {FunctionCode::griewank, 30, {-20.0, 20.0, -10.0, 10.0}, 2, false, 16666829922104104670ULL},
        {FunctionCode::schafferF6,
         2,
         {-100.0, 100.0, -60.0, 60.0},
         2,
         false,
         742546171760749830ULL},
        {FunctionCode::schafferF6, 2, {-4.0, 3.0, -2.0, 2.5}, 1, false, 14435004145834893316ULL},
    };
    for (const Case& c : cases) {
        const LandscapeJob job{{c.function, c.view, 203, 117, heldOf(c.dimension)}, c.lineWidth};
        LandscapePicture alone;
        ASSERT_TRUE(drawLandscape(job, alone, Parallelism{.threads = 1}));
        const char* name = findFunction(static_cast<std::int16_t>(c.function))->name.data();
        EXPECT_EQ(alone.scale.logarithmic, c.logarithmic) << name << "/" << c.dimension;
        EXPECT_EQ(digestOf(alone.pixels), c.digest) << name << "/" << c.dimension;
        LandscapePicture shared;
        ASSERT_TRUE(drawLandscape(job, shared, Parallelism{.threads = 5}));
        // Compared with the one-thread picture rather than the digest, so a failure here alone
        // points to the sharing among threads, not to the drawing.
        EXPECT_EQ(shared.pixels, alone.pixels) << name << "/" << c.dimension;
    }
}

}  // namespace
}  // namespace corvane
