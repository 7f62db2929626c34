#include "ui/palette_colours.h"

#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace corvane {

namespace {

// WCAG 2's relative luminance of an sRGB colour.
double luminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

constexpr std::array kOnButton{QPalette::ButtonText, QPalette::WindowText};
// Nothing pairs with the highlighted-text colour. In a dark scheme it is
// white, on which the highlight is too pale and the window text white too;
// the window's own colour is then the one that reads.
constexpr std::array kOnHighlightedText{QPalette::Highlight, QPalette::WindowText, QPalette::Window,
                                        QPalette::Shadow};
constexpr std::array kOnBase{QPalette::Text, QPalette::WindowText};
constexpr std::array kOnOthers{QPalette::WindowText, QPalette::ButtonText};

std::span<const QPalette::ColorRole> textCandidates(QPalette::ColorRole background) {
    switch (background) {
        case QPalette::Button:
            return kOnButton;
        case QPalette::HighlightedText:
            return kOnHighlightedText;
        case QPalette::Base:
            return kOnBase;
        default:
            return kOnOthers;
    }
}

}  // namespace

bool isDark(const QPalette& palette) {
    return luminance(palette.color(QPalette::Window)) <
           luminance(palette.color(QPalette::WindowText));
}

QPalette::ColorRole windowBackgroundRole(const QPalette& palette) {
    // A dark scheme's midlight is a raised grey, not its ground.
    if (isDark(palette)) {
        return QPalette::Window;
    }
    const QPalette::ColorRole text = textRoleOn(palette, QPalette::Midlight);
    return contrastRatio(palette.color(text), palette.color(QPalette::Midlight)) >=
                   kReadableContrast
               ? QPalette::Midlight
               : QPalette::Window;
}

QPalette::ColorRole roleOf(Background background, const QPalette& palette) {
    switch (background) {
        case Background::buttonFace:
        case Background::none:
            return QPalette::Button;
        case Background::highlightText:
            return QPalette::HighlightedText;
        case Background::inactiveBorder:
            return windowBackgroundRole(palette);
    }
    return QPalette::Button;
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QPalette::ColorRole textRoleOn(const QPalette& palette, QPalette::ColorRole background) {
    const QColor fill = palette.color(background);
    const auto candidates = textCandidates(background);
    // The first, paired role wins a tie.
    return *std::ranges::max_element(candidates, std::less<>(), [&](QPalette::ColorRole role) {
        return contrastRatio(palette.color(role), fill);
    });
}

void paintFromPalette(QWidget& widget, QPalette::ColorRole background) {
    // Setting a role, even the same, sends a palette change, which comes
    // back here.
    if (widget.backgroundRole() != background) {
        widget.setBackgroundRole(background);
    }
    if (const QPalette::ColorRole text = textRoleOn(widget.palette(), background);
        widget.foregroundRole() != text) {
        widget.setForegroundRole(text);
    }
    widget.setAutoFillBackground(true);
}

}  // namespace corvane
