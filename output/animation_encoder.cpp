#include "output/animation_encoder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

#include "output/gif_palette.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace corvane {

namespace {

constexpr std::array kFormats{
    AnimationFormat{AnimationKind::Gif, ".gif", "GIF animation"},
    AnimationFormat{AnimationKind::WebM, ".webm", "WebM video (VP9)"},
    AnimationFormat{AnimationKind::Mp4, ".mp4", "MP4 video (H.264)"},
};

// GIF counts time in hundredths of a second: 5 a frame at 20 frames a second.
constexpr int kGifTicksPerFrame = 100 / kAnimationFramesPerSecond;
constexpr int kHoldFrames = kAnimationHoldCentiseconds * kAnimationFramesPerSecond / 100;

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<long>(suffix.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

std::string libraryReason(int error) {
    std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
    if (av_strerror(error, text.data(), text.size()) < 0) {
        return "error " + std::to_string(error);
    }
    return text.data();
}

struct CodecChoice {
    const char* encoder;
    const char* muxer;
    AVPixelFormat pixels;
};

CodecChoice choiceFor(AnimationKind kind) {
    switch (kind) {
        case AnimationKind::Gif:
            return {"gif", "gif", AV_PIX_FMT_PAL8};
        case AnimationKind::WebM:
            return {"libvpx-vp9", "webm", AV_PIX_FMT_YUV420P};
        case AnimationKind::Mp4:
            return {"libx264", "mp4", AV_PIX_FMT_YUV420P};
    }
    return {"gif", "gif", AV_PIX_FMT_PAL8};
}

// Settings that trade some size for speed, so a recording keeps up with the
// run (VP9 in libvpx's realtime mode: its good mode wrote 1280 x 720 at 33
// frames a second on 15 cores), and keep the bytes the same from run to
// run; each encoder is told its threads outright.
void setEncoderOptions(AnimationKind kind, AVCodecContext* codec) {
    void* options = codec->priv_data;
    switch (kind) {
        case AnimationKind::Gif:
            break;
        case AnimationKind::WebM:
            av_opt_set(options, "deadline", "realtime", 0);
            av_opt_set_int(options, "cpu-used", 6, 0);
            av_opt_set_int(options, "crf", 30, 0);
            av_opt_set_int(options, "row-mt", 1, 0);
            av_opt_set_int(options, "tile-columns", 2, 0);
            codec->bit_rate = 0;
            break;
        case AnimationKind::Mp4:
            av_opt_set(options, "preset", "veryfast", 0);
            av_opt_set_int(options, "crf", 20, 0);
            // The macroblock tree reads memory an earlier encoder left, so
            // a second recording in the same process came out different.
            av_opt_set(options, "x264-params", "mbtree=0", 0);
            break;
    }
}

// Even sizes only for H.264 in 4:2:0; an odd edge is repeated once, which a
// player shows as one more row or column of the same pixels.
int codedSize(AnimationKind kind, int size) {
    return kind == AnimationKind::Mp4 ? size + (size % 2) : size;
}

// Whole buffers, past the width and the last row too: libx264 reads whole
// vectors, and bytes left as the allocator found them would change the file.
void clearPlanes(AVFrame* frame) {
    for (AVBufferRef* buffer : frame->buf) {
        if (buffer != nullptr) {
            std::memset(buffer->data, 0, buffer->size);
        }
    }
}

}  // namespace

std::span<const AnimationFormat> animationFormats() { return kFormats; }

std::optional<AnimationKind> animationKindOf(std::string_view fileName) {
    for (const AnimationFormat& format : kFormats) {
        if (endsWith(fileName, format.suffix)) {
            return format.kind;
        }
    }
    return std::nullopt;
}

std::string animationFailure(const std::string& fileName, std::string_view reason) {
    return "The animation could not be written to \"" + fileName + "\": " + std::string(reason) +
           ".";
}

struct AnimationEncoder::Codec {
    AnimationKind kind = AnimationKind::Gif;
    int width = 0;
    int height = 0;
    AVFormatContext* format = nullptr;
    AVCodecContext* context = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* even = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    std::optional<GifPalette> palette;
    std::vector<std::uint32_t> gifColours;
    std::vector<std::uint8_t> padded;
    std::int64_t nextPts = 0;

    ~Codec() {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        av_frame_free(&even);
        avcodec_free_context(&context);
        if (format != nullptr) {
            avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    int openFile(const std::string& fileName, const AnimationSettings& settings);
    int convert(const RgbaView& picture);
    RgbaView stage(const RgbaView& picture);
    AVFrame* evenFrame(int evenWidth, int evenHeight);
    int send(const AVFrame* toSend) const;
    int close();
};

int AnimationEncoder::Codec::openFile(const std::string& fileName,
                                      const AnimationSettings& settings) {
    const CodecChoice choice = choiceFor(kind);
    int error = avformat_alloc_output_context2(&format, nullptr, choice.muxer, nullptr);
    if (error < 0) {
        return error;
    }
    format->flags |= AVFMT_FLAG_BITEXACT;
    const AVCodec* encoder = avcodec_find_encoder_by_name(choice.encoder);
    if (encoder == nullptr) {
        return AVERROR_ENCODER_NOT_FOUND;
    }
    stream = avformat_new_stream(format, nullptr);
    context = avcodec_alloc_context3(encoder);
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    if (stream == nullptr || context == nullptr || frame == nullptr || packet == nullptr) {
        return AVERROR(ENOMEM);
    }
    width = settings.width;
    height = settings.height;
    gifColours = settings.gifColours;
    context->width = codedSize(kind, width);
    context->height = codedSize(kind, height);
    context->pix_fmt = choice.pixels;
    context->time_base =
        kind == AnimationKind::Gif ? AVRational{1, 100} : AVRational{1, kAnimationFramesPerSecond};
    context->framerate = {kAnimationFramesPerSecond, 1};
    context->thread_count = settings.threads;
    context->gop_size = 10 * kAnimationFramesPerSecond;
    context->flags |= AV_CODEC_FLAG_BITEXACT;
    if (choice.pixels == AV_PIX_FMT_YUV420P) {
        context->colorspace = AVCOL_SPC_BT709;
        context->color_primaries = AVCOL_PRI_BT709;
        context->color_trc = AVCOL_TRC_IEC61966_2_1;
        context->color_range = AVCOL_RANGE_MPEG;
    }
    if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    setEncoderOptions(kind, context);
    if ((error = avcodec_open2(context, encoder, nullptr)) < 0 ||
        (error = avcodec_parameters_from_context(stream->codecpar, context)) < 0) {
        return error;
    }
    stream->time_base = context->time_base;
    stream->avg_frame_rate = context->framerate;
    frame->format = context->pix_fmt;
    frame->width = context->width;
    frame->height = context->height;
    if ((error = av_frame_get_buffer(frame, 0)) < 0) {
        return error;
    }
    // "file:" so that a colon in the name is never taken for a protocol.
    if ((error = avio_open(&format->pb, ("file:" + fileName).c_str(), AVIO_FLAG_WRITE)) < 0) {
        return error;
    }
    AVDictionary* muxerOptions = nullptr;
    if (kind == AnimationKind::Gif) {
        av_dict_set_int(&muxerOptions, "loop", 0, 0);
        av_dict_set_int(&muxerOptions, "final_delay", kAnimationHoldCentiseconds, 0);
    }
    error = avformat_write_header(format, &muxerOptions);
    av_dict_free(&muxerOptions);
    return error;
}

int AnimationEncoder::Codec::convert(const RgbaView& picture) {
    const int error = av_frame_make_writable(frame);
    if (error < 0) {
        return error;
    }
    clearPlanes(frame);
    if (kind == AnimationKind::Gif) {
        if (!palette) {
            palette = GifPalette::fromFrame(picture, gifColours);
        }
        std::memcpy(frame->data[1], palette->argb().data(), sizeof(palette->argb()));
        palette->map(picture,
                     {frame->data[0], static_cast<std::size_t>(frame->linesize[0]) *
                                          static_cast<std::size_t>(height)},
                     frame->linesize[0]);
        return 0;
    }
    const RgbaView source = stage(picture);
    const bool direct = source.width == context->width && source.height == context->height;
    AVFrame* target = direct ? frame : evenFrame(source.width, source.height);
    if (target == nullptr) {
        return AVERROR(ENOMEM);
    }
    if (scaler == nullptr) {
        scaler = sws_getContext(source.width, source.height, AV_PIX_FMT_RGBA, source.width,
                                source.height, context->pix_fmt,
                                SWS_POINT | SWS_BITEXACT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP,
                                nullptr, nullptr, nullptr);
        if (scaler == nullptr) {
            return AVERROR(ENOMEM);
        }
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    }
    const std::uint8_t* planes[1] = {source.pixels};
    const int strides[1] = {source.stride};
    sws_scale(scaler, planes, strides, 0, source.height, target->data, target->linesize);
    if (!direct) {
        av_image_copy(frame->data, frame->linesize, const_cast<const std::uint8_t**>(target->data),
                      target->linesize, context->pix_fmt, context->width, context->height);
    }
    return 0;
}

AVFrame* AnimationEncoder::Codec::evenFrame(int evenWidth, int evenHeight) {
    if (even == nullptr) {
        even = av_frame_alloc();
        if (even == nullptr) {
            return nullptr;
        }
        even->format = context->pix_fmt;
        even->width = evenWidth;
        even->height = evenHeight;
        if (av_frame_get_buffer(even, 0) < 0) {
            return nullptr;
        }
        clearPlanes(even);
    }
    return even;
}

// The picture copied to rows swscale may read in whole vectors: aligned, with
// room after the last. Read in place, its vectors would take in bytes past
// the picture, which change. An odd edge is repeated to an even size:
// swscale places half-width colour right only for an even width.
RgbaView AnimationEncoder::Codec::stage(const RgbaView& picture) {
    constexpr int kAlign = 64;
    const int stagedWidth = width + width % 2;
    const int stagedHeight = height + height % 2;
    const int stride = (4 * stagedWidth + kAlign - 1) / kAlign * kAlign;
    padded.assign(
        static_cast<std::size_t>(stride) * static_cast<std::size_t>(stagedHeight + 1) + kAlign, 0);
    const auto address = reinterpret_cast<std::uintptr_t>(padded.data());
    std::uint8_t* base = padded.data() + (kAlign - address % kAlign) % kAlign;
    for (int y = 0; y < stagedHeight; ++y) {
        const std::uint8_t* from =
            picture.pixels + static_cast<std::ptrdiff_t>(std::min(y, height - 1)) * picture.stride;
        std::uint8_t* to = base + static_cast<std::ptrdiff_t>(y) * stride;
        std::memcpy(to, from, std::size_t{4} * static_cast<std::size_t>(width));
        for (int x = width; x < stagedWidth; ++x) {
            std::memcpy(to + std::ptrdiff_t{4} * x, from + std::ptrdiff_t{4} * (width - 1), 4);
        }
    }
    return {base, stagedWidth, stagedHeight, stride};
}

// Hands one frame to the encoder (none: drains it) and writes what comes back.
int AnimationEncoder::Codec::send(const AVFrame* toSend) const {
    int error = avcodec_send_frame(context, toSend);
    while (error >= 0) {
        error = avcodec_receive_packet(context, packet);
        if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) {
            return 0;
        }
        if (error < 0) {
            return error;
        }
        packet->stream_index = stream->index;
        av_packet_rescale_ts(packet, context->time_base, stream->time_base);
        error = av_write_frame(format, packet);
        av_packet_unref(packet);
    }
    return error;
}

int AnimationEncoder::Codec::close() {
    int error = 0;
    if (kind != AnimationKind::Gif) {
        // A video holds its last frame as frames of its own, so every player
        // shows it for the same time; GIF says so in the last frame's delay.
        for (int i = 1; i < kHoldFrames && error >= 0; ++i) {
            frame->pts = nextPts++;
            error = send(frame);
        }
    }
    if (error >= 0) {
        error = send(nullptr);
    }
    if (error >= 0) {
        error = av_write_trailer(format);
    }
    const int closing = avio_closep(&format->pb);
    return error < 0 ? error : closing;
}

AnimationEncoder::AnimationEncoder(std::string fileName)
    : fileName_(std::move(fileName)), codec_(std::make_unique<Codec>()) {}

AnimationEncoder::~AnimationEncoder() {
    if (!closed_) {
        finish();
    }
}

std::unique_ptr<AnimationEncoder> AnimationEncoder::open(const std::string& fileName,
                                                         const AnimationSettings& settings,
                                                         std::string& failure) {
    const std::optional<AnimationKind> kind = animationKindOf(fileName);
    if (!kind) {
        failure = animationFailure(fileName, "the name ends in none of .gif, .webm and .mp4");
        return nullptr;
    }
    if (settings.width < 1 || settings.height < 1) {
        failure = animationFailure(fileName, "a frame needs at least one pixel");
        return nullptr;
    }
    // The encoders' notes would fill a batch's standard error; a failure
    // reaches the user as the message.
    av_log_set_level(AV_LOG_QUIET);
    std::unique_ptr<AnimationEncoder> encoder(new AnimationEncoder(fileName));
    encoder->codec_->kind = *kind;
    const int error = encoder->codec_->openFile(fileName, settings);
    encoder->fileMade_ =
        encoder->codec_->format != nullptr && encoder->codec_->format->pb != nullptr;
    if (error < 0) {
        failure = *encoder->fail(error);
        return nullptr;
    }
    return encoder;
}

std::optional<std::string> AnimationEncoder::add(const RgbaView& frame) {
    if (closed_) {
        return animationFailure(fileName_, "the file is already closed");
    }
    if (frame.width != codec_->width || frame.height != codec_->height) {
        return fail("a frame of " + std::to_string(frame.width) + "x" +
                    std::to_string(frame.height) + " pixels came among frames of " +
                    std::to_string(codec_->width) + "x" + std::to_string(codec_->height));
    }
    int error = codec_->convert(frame);
    if (error >= 0) {
        codec_->frame->pts = codec_->nextPts;
        codec_->nextPts += codec_->kind == AnimationKind::Gif ? kGifTicksPerFrame : 1;
        error = codec_->send(codec_->frame);
    }
    if (error < 0) {
        return fail(error);
    }
    ++framesAdded_;
    return std::nullopt;
}

std::optional<std::string> AnimationEncoder::finish() {
    if (closed_) {
        return std::nullopt;
    }
    if (framesAdded_ == 0) {
        return fail("no frame was recorded");
    }
    if (const int error = codec_->close(); error < 0) {
        return fail(error);
    }
    closed_ = true;
    return std::nullopt;
}

std::optional<std::string> AnimationEncoder::fail(int error) { return fail(libraryReason(error)); }

// A file cut short is removed rather than left to be mistaken for the
// animation; only a file this encoder opened, never a device such as
// /dev/full, nor a file it was refused.
std::optional<std::string> AnimationEncoder::fail(std::string_view reason) {
    codec_.reset();
    closed_ = true;
    struct stat status {};
    if (fileMade_ && ::stat(fileName_.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        ::unlink(fileName_.c_str());
    }
    return animationFailure(fileName_, reason);
}

}  // namespace corvane
