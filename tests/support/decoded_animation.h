/*
 * Decodes an animation file into RGBA pictures and measures how closely two pictures agree.
 * Packets go through the decoder, and the frames that come out are converted by toRgba and stored
 * with their durations. The as420 function sends a source picture through the same toRgba after
 * reducing its colour resolution, which gives a reference with the losses of the pixel format but
 * none from compression. Either result can be handed to psnr with the picture it should resemble.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "output/rgba_frame.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace corvane {

// An animation read back through the libraries that wrote it: every frame
// as RGBA at the size given (a coded size padded past it is cut off), each
// frame's duration in seconds and the stream's frame rate.
struct DecodedAnimation {
    // Stays false when the file cannot be opened, and the other fields then keep their defaults.
    bool opened = false;
    AVRational frameRate{0, 1};
    std::vector<RgbaFrame> frames;
    // Filled in step with frames, so the same index describes the same picture.
    std::vector<double> durations;
};

// An odd-sized frame is converted at the even size its colour samples
// cover, an edge repeated, so that swscale places them as a decoder does.
inline RgbaFrame toRgba(const AVFrame* frame, int width, int height) {
    // Rounds up to even: 301 becomes 302, while 302 stays as it is.
    const int evenWidth = frame->width + frame->width % 2;
    const int evenHeight = frame->height + frame->height % 2;
    AVFrame* even = av_frame_alloc();
    even->format = frame->format;
    even->width = evenWidth;
    even->height = evenHeight;
    // Format and size must be set before this call, which works out the plane sizes from them.
    av_frame_get_buffer(even, 0);
    const auto format = static_cast<AVPixelFormat>(frame->format);
    av_image_copy(even->data, even->linesize, const_cast<const std::uint8_t**>(frame->data),
                  frame->linesize, format, frame->width, frame->height);
    // Only the brightness plane needs filling. Colour planes round up when halved, so widths 301
    // and 302 both have 151 samples and the copy above has already supplied them all.
    if (format == AV_PIX_FMT_YUV420P) {
        for (int y = 0; y < evenHeight; ++y) {
            std::uint8_t* row = even->data[0] + static_cast<std::ptrdiff_t>(y) * even->linesize[0];
            if (y >= frame->height) {
                // The row above has already had its last column filled, so copying it whole also
                // fills the corner.
                std::copy_n(row - even->linesize[0], evenWidth, row);
            }
            // For a width of 301 this copies column 300 into column 301; for an even width it
            // writes a pixel onto itself.
            row[evenWidth - 1] = row[frame->width - 1];
        }
    }
    SwsContext* scaler =
        sws_getContext(evenWidth, evenHeight, format, evenWidth, evenHeight, AV_PIX_FMT_RGBA,
                       SWS_POINT | SWS_BITEXACT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
                       nullptr, nullptr);
    // The matrix and range come from the frame's own tags. A frame not tagged BT.709 is converted
    // with the scaler's default coefficients.
    if (frame->colorspace == AVCOL_SPC_BT709) {
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        // The RGB side is full range; the last three values leave brightness, contrast and
        // saturation unchanged, with 1 << 16 standing for 1.0 in fixed point.
        sws_setColorspaceDetails(scaler, bt709, frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0,
                                 bt709, 1, 0, 1 << 16, 1 << 16);
    }
    std::vector<std::uint8_t> whole(static_cast<std::size_t>(4 * evenWidth * evenHeight));
    std::uint8_t* planes[1] = {whole.data()};
    const int strides[1] = {4 * evenWidth};
    sws_scale(scaler, even->data, even->linesize, 0, evenHeight, planes, strides);
    sws_freeContext(scaler);
    av_frame_free(&even);
    // The requested size must not exceed the even size, since the copy below reads from whole
    // without checking.
    RgbaFrame cut{width, height,
                  std::vector<std::uint8_t>(static_cast<std::size_t>(4 * width * height))};
    for (int y = 0; y < height; ++y) {
        // Rows are spaced differently in the two buffers: for a width of 301 they start 1208 bytes
        // apart in whole and 1204 in cut.
        std::copy_n(whole.begin() + std::ptrdiff_t{4} * y * evenWidth, std::ptrdiff_t{4} * width,
                    cut.pixels.begin() + std::ptrdiff_t{4} * y * width);
    }
    return cut;
}

inline DecodedAnimation decodeAnimation(const std::string& fileName, int width, int height) {
    DecodedAnimation decoded;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, fileName.c_str(), nullptr, nullptr) < 0) {
        // A failed open leaves no context behind, so there is nothing to free here.
        return decoded;
    }
    avformat_find_stream_info(format, nullptr);
    const AVStream* stream = format->streams[0];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* context = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(context, stream->codecpar);
    // Has to be set before avcodec_open2 to have an effect.
    context->thread_count = 1;
    avcodec_open2(context, decoder, nullptr);
    decoded.opened = true;
    decoded.frameRate = stream->r_frame_rate;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto drain = [&] {
        // A negative result means either that more input is needed or that the stream has ended;
        // both stop the loop. The one AVFrame can be reused because toRgba copies its pixels out.
        while (avcodec_receive_frame(context, frame) >= 0) {
            decoded.frames.push_back(toRgba(frame, width, height));
            // Durations count in units of the stream's time base: 4 units of 1/100 give 0.04
            // seconds.
            decoded.durations.push_back(static_cast<double>(frame->pkt_duration) *
                                        av_q2d(stream->time_base));
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        avcodec_send_packet(context, packet);
        av_packet_unref(packet);
        // Emptying the decoder after each packet keeps it ready to accept the next one.
        drain();
    }
    // A null packet tells the decoder that the input is over, so it releases frames it was still
    // holding back; without it the last ones could be missing.
    avcodec_send_packet(context, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return decoded;
}

// The picture as 4:2:0 video can carry it at best: through BT.709 YUV with
// half the colour resolution and back, before any compression. An odd edge
// is repeated first, so that the colour samples sit where a decoder puts them.
inline RgbaFrame as420(const RgbaFrame& picture) {
    const int width = picture.width + picture.width % 2;
    const int height = picture.height + picture.height % 2;
    std::vector<std::uint8_t> even(static_cast<std::size_t>(4 * width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Clamping repeats the last column and row: in a 3 x 3 picture, x = 3 and y = 3 read
            // byte 4 * (2 * 3 + 2) = 32, the start of the last pixel.
            const int from = 4 * (std::min(y, picture.height - 1) * picture.width +
                                  std::min(x, picture.width - 1));
            for (int c = 0; c < 4; ++c) {
                even[std::size_t{4} *
                         (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(x)) +
                     static_cast<std::size_t>(c)] =
                    picture.pixels[static_cast<std::size_t>(from) + static_cast<std::size_t>(c)];
            }
        }
    }
    AVFrame* yuv = av_frame_alloc();
    yuv->format = AV_PIX_FMT_YUV420P;
    yuv->width = width;
    yuv->height = height;
    av_frame_get_buffer(yuv, 0);
    SwsContext* scaler =
        sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P,
                       SWS_POINT | SWS_BITEXACT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr,
                       nullptr, nullptr);
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // Full-range RGB goes in and limited-range YUV comes out, which the tags set on the frame
    // below must match.
    sws_setColorspaceDetails(scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    const std::uint8_t* planes[1] = {even.data()};
    const int strides[1] = {4 * width};
    sws_scale(scaler, planes, strides, 0, height, yuv->data, yuv->linesize);
    sws_freeContext(scaler);
    // toRgba picks its matrix and range from these tags; untagged, the way back would use other
    // coefficients and shift the colours.
    yuv->colorspace = AVCOL_SPC_BT709;
    yuv->color_range = AVCOL_RANGE_MPEG;
    RgbaFrame back = toRgba(yuv, picture.width, picture.height);
    av_frame_free(&yuv);
    return back;
}

// Peak signal-to-noise ratio over R, G and B, in decibels; infinite for
// equal pictures.
inline double psnr(const RgbaFrame& a, const RgbaFrame& b) {
    double squares = 0.0;
    std::size_t samples = 0;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        // Every fourth byte is alpha and does not count.
        if (i % 4 == 3) {
            continue;
        }
        const double d = static_cast<double>(a.pixels[i]) - static_cast<double>(b.pixels[i]);
        squares += d * d;
        ++samples;
    }
    // Also catches pictures without samples, so the division below never has a zero divisor.
    if (squares == 0.0) {
        return std::numeric_limits<double>::infinity();
    }
    // If every sample is off by 1, the mean square is 1 and the result is about 48.1 dB; larger
    // errors lower it.
    return 10.0 * std::log10(255.0 * 255.0 / (squares / static_cast<double>(samples)));
}

}  // namespace corvane
