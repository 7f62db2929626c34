#pragma once

#include <QImage>
#include <QPoint>
#include <QRgb>

#include <string_view>

namespace corvane {

// A 5 x 7 capital font of its own for an animation's caption: a batch
// draws without a display, where Qt has no fonts, and the same pixels must
// come out with a display or without. Lower case is written in capitals,
// a character it lacks as a space.
struct CaptionFont {
    static constexpr int kGlyphWidth = 5;
    static constexpr int kGlyphHeight = 7;
    static constexpr int kAdvance = kGlyphWidth + 1;
    static constexpr int kLineHeight = kGlyphHeight + 3;
};

// Writes text with its top-left at `origin`, each font pixel `scale`
// pixels a side, clipped to the image.
void drawCaptionText(QImage& image, QPoint origin, std::string_view text, int scale, QRgb colour);

}  // namespace corvane
