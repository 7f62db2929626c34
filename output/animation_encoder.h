#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "output/rgba_frame.h"

namespace corvane {

enum class AnimationKind { Gif, WebM, Mp4 };

// One row a kind: the suffix that chooses it and what the user is told.
struct AnimationFormat {
    AnimationKind kind;
    std::string_view suffix;
    std::string_view description;
};

std::span<const AnimationFormat> animationFormats();

// The kind a file name's suffix asks for, whatever its case; none for any other.
std::optional<AnimationKind> animationKindOf(std::string_view fileName);

// One frame a generation, so the animation plays at the window's pace, and
// the last frame shown two seconds.
inline constexpr int kAnimationFramesPerSecond = 20;
inline constexpr int kAnimationHoldCentiseconds = 200;

// The codec's threads are fixed rather than the machine's cores: libx264 and
// libvpx write the same bytes for the same frames only with the same count.
inline constexpr int kAnimationThreads = 8;

struct AnimationSettings {
    int width = 0;
    int height = 0;
    int threads = kAnimationThreads;
    // 0xRRGGBB colours a GIF's palette keeps though its first frame lacks them.
    std::vector<std::uint32_t> gifColours{};
};

// Writes one animation through FFmpeg's libraries, on the caller's thread:
// GIF with one palette from the first frame, WebM as VP9, MP4 as H.264,
// every setting that could vary between runs pinned, so the same frames
// give the same file byte for byte. A failure is a message naming the file
// and the reason, after which the file is removed.
class AnimationEncoder {
public:
    ~AnimationEncoder();
    AnimationEncoder(const AnimationEncoder&) = delete;
    AnimationEncoder& operator=(const AnimationEncoder&) = delete;

    // Creates the file and writes its header; null and `failure` set when
    // that cannot be done.
    static std::unique_ptr<AnimationEncoder> open(const std::string& fileName,
                                                  const AnimationSettings& settings,
                                                  std::string& failure);

    std::optional<std::string> add(const RgbaView& frame);
    // Holds the last frame, writes the index and closes the file.
    std::optional<std::string> finish();

    const std::string& fileName() const { return fileName_; }
    int framesAdded() const { return framesAdded_; }

private:
    struct Codec;
    explicit AnimationEncoder(std::string fileName);
    std::optional<std::string> fail(int error);
    std::optional<std::string> fail(std::string_view reason);

    std::string fileName_;
    std::unique_ptr<Codec> codec_;
    int framesAdded_ = 0;
    bool fileMade_ = false;
    bool closed_ = false;
};

// The message for a file that could not be written, as every writer words it.
std::string animationFailure(const std::string& fileName, std::string_view reason);

}  // namespace corvane
