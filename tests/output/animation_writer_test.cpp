/*
 * Writes small synthetic recordings through AnimationWriter, decodes them again and compares the
 * result with the frames that went in. plotFrames makes the pictures, and writeAnimation takes
 * them through start, add and finish and hands back the failure text, or nothing when all went
 * well. The AnimationKinds suite repeats its tests for GIF, WebM and MP4 at even and odd sizes.
 * The plain tests after it cover failing files, the GIF palette and the choice of kind by suffix.
 */
#include "output/animation_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "output/gif_palette.h"
#include "tests/support/decoded_animation.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/without_dac_override.h"

namespace corvane {
namespace {

// Packed as 0xRRGGBB, the order fill takes apart. With the light ground a plot frame holds six
// colours, far below the 256 of a GIF colour table, so a GIF can be expected to return every pixel
// unchanged.
constexpr std::array<std::uint32_t, 5> kDotColours{0xC00000, 0x0000C0, 0x00A000, 0xE0E000,
                                                   0x202020};
// Two seconds at twenty frames a second: 40 * 0.05 = 2.0. The last frame given counts as the first
// of them, so a video gains 39 frames.
constexpr int kHoldFrames = 40;

// The first byte of a pixel in packed RGBA rows.
std::size_t byteOf(int x, int y, int width) {
    // Each factor is widened before the multiplication, so the product is not formed in int. With
    // x 0 and y the height the result is the size of the whole buffer: byteOf(0, 48, 64) is 4 * 48
    // * 64 = 12288.
    return 4 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x));
}

// Paints an opaque square, cut off at the right and bottom edges only; x0 and y0 must not be
// negative, or byteOf would index outside the buffer.
void fill(RgbaFrame& frame, int x0, int y0, int size, std::uint32_t rgb) {
    for (int y = y0; y < y0 + size && y < frame.height; ++y) {
        for (int x = x0; x < x0 + size && x < frame.width; ++x) {
            std::uint8_t* p = &frame.pixels[byteOf(x, y, frame.width)];
            // The casts keep the low eight bits, so 0xE0E000 becomes 224, 224, 0.
            p[0] = static_cast<std::uint8_t>(rgb >> 16);
            p[1] = static_cast<std::uint8_t>(rgb >> 8);
            p[2] = static_cast<std::uint8_t>(rgb);
            p[3] = 255;
        }
    }
}

// A plot's kind of picture: a light ground, a strip of every dot colour
// (so the first frame holds each colour the run will use) and dots that
// move from frame to frame.
RgbaFrame plotFrame(int width, int height, int index) {
    // The pixels begin as zeros, transparent ones included; the ground painted next makes each of
    // them opaque.
    RgbaFrame frame{width, height,
                    std::vector<std::uint8_t>(static_cast<std::size_t>(4 * width * height))};
    // A square of the longer side covers the whole frame, as fill drops what lies outside.
    fill(frame, 0, 0, std::max(width, height), 0xF0F0E8);
    for (std::size_t c = 0; c < kDotColours.size(); ++c) {
        // Five squares of 6 pixels take columns 0 to 29 of rows 0 to 5, so a frame must be at
        // least 30 wide to hold every colour. The dots start at row 8 and never cover the strip.
        fill(frame, static_cast<int>(6 * c), 0, 6, kDotColours[c]);
    }
    for (int dot = 0; dot < 6; ++dot) {
        // The remainders keep each 8-pixel dot whole inside the frame, and need a width above 8
        // and a height above 16. At 96x64, dot 5 of frame 2 has x = 41 % 88 = 41 and y = 8 + 29 %
        // 48 = 37.
        const int x = (7 * dot + 3 * index) % (width - 8);
        const int y = 8 + (5 * dot + 2 * index) % (height - 16);
        fill(frame, x, y, 8, kDotColours[static_cast<std::size_t>(dot) % kDotColours.size()]);
    }
    return frame;
}

// The pictures depend on size and index alone, so two calls with the same arguments give equal
// frames.
std::vector<RgbaFrame> plotFrames(int width, int height, int count) {
    std::vector<RgbaFrame> frames;
    frames.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        frames.push_back(plotFrame(width, height, i));
    }
    return frames;
}

// Expects at least one frame and takes the size of the first for the whole recording. The result
// is empty on success; otherwise it is the message of whichever step failed, start or finish.
std::optional<std::string> writeAnimation(const std::string& fileName,
                                          const std::vector<RgbaFrame>& frames,
                                          int threads = kAnimationThreads) {
    AnimationSettings settings;
    settings.width = frames.front().width;
    settings.height = frames.front().height;
    settings.threads = threads;
    AnimationStart started = AnimationWriter::start(fileName, settings);
    if (!started.writer) {
        return started.failure;
    }
    for (const RgbaFrame& frame : frames) {
        // Nothing is checked between frames: an error met while they are being written has to come
        // out of finish.
        started.writer->add(frame);
    }
    return started.writer->finish();
}

struct KindCase {
    const char* name;
    const char* suffix;
    int width;
    int height;
    // True for GIF. It decides two things in the tests: whether pixels must match exactly, and
    // whether the hold is read from the last frame's delay or counted in extra frames.
    bool exact;
};

// GoogleTest finds this by its name and argument type; without it a failing case would be printed
// as raw bytes.
void PrintTo(const KindCase& kind, std::ostream* out) {
    *out << kind.name << " " << kind.width << "x" << kind.height;
}

// The names become part of the test names, so they must be unique and made of letters and digits.
std::string caseName(const testing::TestParamInfo<KindCase>& info) { return info.param.name; }

class AnimationKinds : public testing::TestWithParam<KindCase> {
protected:
    // GoogleTest builds a new fixture for each test, so no case sees the files of another.
    ScratchDir dir_{"corvane-animation-"};
    std::string fileName(const char* stem) const {
        return (dir_.path() / (std::string(stem) + GetParam().suffix)).string();
    }
};

// GIF holds its last frame in the frame's delay, the videos in frames of
// their own; either way it shows for two seconds.
TEST_P(AnimationKinds, PlaysTheFramesGivenAtTwentyASecondAndHoldsTheLast) {
    const KindCase& kind = GetParam();
    const std::vector<RgbaFrame> frames = plotFrames(kind.width, kind.height, 12);
    const std::string name = fileName("run");
    ASSERT_EQ(writeAnimation(name, frames), std::nullopt);

    const DecodedAnimation decoded = decodeAnimation(name, kind.width, kind.height);
    ASSERT_TRUE(decoded.opened);
    // Compares the fractions by value, so 40/2 would pass as well as 20/1.
    EXPECT_EQ(av_cmp_q(decoded.frameRate, AVRational{20, 1}), 0)
        << decoded.frameRate.num << "/" << decoded.frameRate.den;
    // Twelve frames given come back as 12 from a GIF and as 12 + 39 = 51 from a video.
    const std::size_t held = kind.exact ? 0 : kHoldFrames - 1;
    ASSERT_EQ(decoded.frames.size(), frames.size() + held);
    const double lastShown =
        kind.exact ? decoded.durations.back() : static_cast<double>(held + 1) * 0.05;
    EXPECT_NEAR(lastShown, 2.0, 1e-9);
    // For a video, index 11 is the last given frame where it first appears; the end of its hold,
    // index 50, is checked separately below.
    for (const std::size_t i : {std::size_t{0}, frames.size() - 1}) {
        if (kind.exact) {
            EXPECT_EQ(decoded.frames[i].pixels, frames[i].pixels) << "frame " << i + 1;
        } else {
            // Video coding loses detail, so closeness is asked for instead of equality. With a
            // peak of 255, 35 dB is a root mean square error of about 4.5.
            EXPECT_GE(psnr(decoded.frames[i], as420(frames[i])), 35.0) << "frame " << i + 1;
        }
    }
    if (!kind.exact) {
        EXPECT_GE(psnr(decoded.frames.back(), as420(frames.back())), 35.0) << "the held frame";
    }
}

TEST_P(AnimationKinds, SameFramesGiveTheSameBytes) {
    const KindCase& kind = GetParam();
    // The recording made first is one column narrower, 95 against 96 or 96 against 97, so it also
    // differs in being odd or even.
    const std::vector<RgbaFrame> frames = plotFrames(kind.width, kind.height, 8);
    // A recording of another size first, as a window makes one after
    // another: what an encoder leaves behind must not reach the next file.
    ASSERT_EQ(writeAnimation(fileName("before"), plotFrames(kind.width - 1, kind.height, 8)),
              std::nullopt);
    ASSERT_EQ(writeAnimation(fileName("first"), frames), std::nullopt);
    ASSERT_EQ(writeAnimation(fileName("second"), frames), std::nullopt);
    const std::string first = readFile(fileName("first"));
    // Two empty results would compare equal and prove nothing.
    EXPECT_FALSE(first.empty());
    // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure message.
    EXPECT_TRUE(first == readFile(fileName("second")));
}

// Exit and Stop close the file through the writer's end: what was handed
// over by then plays.
TEST_P(AnimationKinds, WriterEndedMidRunLeavesAFileThatPlaysToThere) {
    const KindCase& kind = GetParam();
    const std::vector<RgbaFrame> frames = plotFrames(kind.width, kind.height, 30);
    const std::string name = fileName("stopped");
    {
        // finish is not called here: the end of this block destroys the writer, and the file must
        // be complete before it is decoded below.
        AnimationSettings settings;
        settings.width = kind.width;
        settings.height = kind.height;
        AnimationStart started = AnimationWriter::start(name, settings);
        ASSERT_TRUE(started.writer);
        for (int i = 0; i < 5; ++i) {
            started.writer->add(frames[static_cast<std::size_t>(i)]);
        }
    }
    const DecodedAnimation decoded = decodeAnimation(name, kind.width, kind.height);
    const std::size_t held = kind.exact ? 0 : kHoldFrames - 1;
    // The hold is expected here too: 5 frames from a GIF, 5 + 39 = 44 from a video.
    EXPECT_EQ(decoded.frames.size(), 5 + held);
}

INSTANTIATE_TEST_SUITE_P(AnimationWriter, AnimationKinds,
                         testing::Values(KindCase{"Gif", ".gif", 96, 64, true},
                                         KindCase{"GifOdd", ".GIF", 97, 63, true},
                                         KindCase{"WebM", ".webm", 96, 64, false},
                                         KindCase{"WebMOdd", ".webm", 97, 63, false},
                                         KindCase{"Mp4", ".mp4", 96, 64, false},
                                         KindCase{"Mp4Odd", ".mp4", 97, 63, false}),
                         caseName);

// The suffix is read from the name, so the full device is reached through
// a link; the device itself is never removed.
TEST(AnimationWriter, FullDeviceNamesTheFileAndTheReason) {
    ScratchDir dir{"corvane-animation-"};
    const std::filesystem::path full = dir.path() / "full.gif";
    std::filesystem::create_symlink("/dev/full", full);
    const std::optional<std::string> failure =
        writeAnimation(full.string(), plotFrames(200, 150, 40));
    ASSERT_TRUE(failure.has_value());
    // The message must carry the name the caller gave, the link, and not the device it leads to.
    EXPECT_EQ(*failure, "The animation could not be written to \"" + full.string() +
                            "\": No space left on device.");
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

TEST(AnimationWriter, FailuresNameTheFileAndTheReasonAndLeaveNoFile) {
    ScratchDir dir{"corvane-animation-"};
    const std::vector<RgbaFrame> frames = plotFrames(200, 150, 40);

    const std::string tooLarge = (dir.path() / "large.gif").string();
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.active());
        const std::optional<std::string> failure = writeAnimation(tooLarge, frames);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(*failure,
                  "The animation could not be written to \"" + tooLarge + "\": File too large.");
    }
    // Here the writer had created the file itself, so the part written before the limit must be
    // gone.
    EXPECT_FALSE(std::filesystem::exists(tooLarge));

    const std::filesystem::path locked = dir.path() / "locked";
    std::filesystem::create_directory(locked);
    ::chmod(locked.c_str(), 0555);
    const std::string refused = (locked / "run.webm").string();
    {
        // Mode bits do not stop a process with CAP_DAC_OVERRIDE, as root usually has; it would
        // create the file in spite of 0555 and there would be no refusal to test.
        WithoutDacOverride asUser;
        ASSERT_TRUE(WithoutDacOverride::modeBinds(asUser));
        const std::optional<std::string> failure = writeAnimation(refused, frames);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(*failure,
                  "The animation could not be written to \"" + refused + "\": Permission denied.");
    }
    EXPECT_FALSE(std::filesystem::exists(refused));
}

TEST(AnimationWriter, AFileItWasRefusedIsLeftAsItWas) {
    ScratchDir dir{"corvane-animation-"};
    const std::filesystem::path kept = dir.path() / "kept.mp4";
    { std::ofstream(kept) << "someone else's"; }
    ::chmod(kept.c_str(), 0444);
    WithoutDacOverride asUser;
    ASSERT_TRUE(WithoutDacOverride::modeBinds(asUser));
    const std::optional<std::string> failure = writeAnimation(kept.string(), plotFrames(32, 32, 2));
    ASSERT_TRUE(failure.has_value());
    // The folder itself is writable, and that is what governs removal, so the read-only mode would
    // not have saved this file from a writer that cleans up after every failure.
    EXPECT_EQ(readFile(kept), "someone else's");
}

// A plot starts black: the dots' colours, named in advance, still come
// back exactly once the dots appear.
TEST(AnimationWriter, ColoursNamedInAdvanceComeBackExactly) {
    ScratchDir dir{"corvane-animation-"};
    RgbaFrame black{64, 48, std::vector<std::uint8_t>(byteOf(0, 48, 64), 0)};
    // Starts at 3 and steps by 4 to touch only the alpha bytes, making the black opaque.
    for (std::size_t i = 3; i < black.pixels.size(); i += 4) {
        black.pixels[i] = 255;
    }
    RgbaFrame dots = black;
    fill(dots, 10, 10, 3, 0xFF0000);
    fill(dots, 30, 20, 3, 0xFFFF00);
    AnimationSettings settings;
    settings.width = 64;
    settings.height = 48;
    // The first frame holds nothing but black, so a palette taken from it alone would lack the red
    // and yellow of the second.
    settings.gifColours = {0x000000, 0xFF0000, 0xFFFF00, 0xFFFFFF};
    const std::string name = (dir.path() / "plot.gif").string();
    AnimationStart started = AnimationWriter::start(name, settings);
    ASSERT_TRUE(started.writer);
    started.writer->add(black);
    started.writer->add(dots);
    ASSERT_EQ(started.writer->finish(), std::nullopt);
    const DecodedAnimation decoded = decodeAnimation(name, 64, 48);
    ASSERT_EQ(decoded.frames.size(), 2U);
    EXPECT_EQ(decoded.frames[1].pixels, dots.pixels);
}

// A smooth ramp of many more colours than a GIF holds comes back in steps
// too small to see as bands.
TEST(GifPalette, RampOfManyColoursKeepsFineSteps) {
    constexpr int kWidth = 1024;
    RgbaFrame ramp{kWidth, 4, std::vector<std::uint8_t>(byteOf(0, 4, kWidth))};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Runs from 0 to 767 in steps of at most one, so no level is skipped. At x = 512, t is
            // 383 and the colour is 255, 127, 0. The ramp has 766 different colours, since red and
            // yellow each occur at two values of t.
            const int t = x * 767 / (kWidth - 1);  // black, red, yellow, white
            std::uint8_t* p = &ramp.pixels[byteOf(x, y, kWidth)];
            p[0] = static_cast<std::uint8_t>(std::min(t, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(t - 256, 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp(t - 512, 0, 255));
            p[3] = 255;
        }
    }
    GifPalette palette = GifPalette::fromFrame(ramp.view());
    EXPECT_EQ(palette.colourCount(), GifPalette::kSize);
    // One byte per pixel for four rows is 4 * 1024, the same number as the four bytes per pixel of
    // one row that byteOf gives here.
    std::vector<std::uint8_t> indices(byteOf(0, 1, kWidth));
    palette.map(ramp.view(), indices, kWidth);
    int worst = 0;
    for (int x = 0; x < kWidth; ++x) {
        // The four rows are alike, so looking up the first is enough.
        const std::uint32_t argb = palette.argb()[indices[static_cast<std::size_t>(x)]];
        for (int c = 0; c < 3; ++c) {
            const int got = static_cast<int>((argb >> (16 - 8 * c)) & 0xFFU);
            worst = std::max(
                worst,
                std::abs(got - ramp.pixels[byteOf(x, 0, kWidth) + static_cast<std::size_t>(c)]));
        }
    }
    // About three ramp colours share each of 256 entries, so an entry in their middle is one level
    // off; the bound leaves one more.
    EXPECT_LE(worst, 2);
}

TEST(AnimationKind, FollowsTheSuffixWhateverItsCase) {
    EXPECT_EQ(animationKindOf("a.gif"), AnimationKind::Gif);
    EXPECT_EQ(animationKindOf("A.GIF"), AnimationKind::Gif);
    EXPECT_EQ(animationKindOf("talk.WebM"), AnimationKind::WebM);
    EXPECT_EQ(animationKindOf("run.mp4"), AnimationKind::Mp4);
    // Only the last suffix counts, and a name without a dot has none, even if it reads "gif".
    EXPECT_EQ(animationKindOf("run.mp4.png"), std::nullopt);
    EXPECT_EQ(animationKindOf("gif"), std::nullopt);
}

}  // namespace
}  // namespace corvane
