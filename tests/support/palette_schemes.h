#pragma once

// The colour schemes the window is checked under, and the contrast of text
// as measured from a grab.

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QStyle>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <ostream>

#include "ui/palette_colours.h"

namespace corvane::testing {

// Colours as the common schemes give them; every role a scheme sets, the
// derived ones (light, midlight, mid, dark) computed by QPalette.
inline QPalette schemePalette(const char* windowText, const char* button, const char* base,
                              const char* highlight, const char* highlightedText) {
    const QColor face{button};
    QPalette palette{QColor{windowText},
                     face,
                     face.lighter(150),
                     face.darker(200),
                     face.darker(150),
                     QColor{windowText},
                     QColor{Qt::red},
                     QColor{base},
                     face};
    palette.setColor(QPalette::Highlight, QColor(highlight));
    palette.setColor(QPalette::HighlightedText, QColor(highlightedText));
    palette.setColor(QPalette::ButtonText, QColor(windowText));
    return palette;
}

// A qt6ct colour scheme: its colours in the order of QPalette's roles
// (WindowText, Button, Light, Midlight, Dark, Mid, Text, BrightText,
// ButtonText, Base, Window, Shadow, Highlight, HighlightedText, ...), the
// same in every colour group.
inline QPalette qtctPalette(std::initializer_list<const char*> colours) {
    QPalette palette;
    int role = 0;
    for (const char* colour : colours) {
        palette.setColor(static_cast<QPalette::ColorRole>(role++), QColor(colour));
    }
    return palette;
}

struct Scheme {
    const char* name;
    QPalette (*palette)();
};

inline const Scheme kSchemes[] = {
    {"default", [] { return QPalette(QApplication::style()->standardPalette()); }},
    {"dark", [] { return schemePalette("#ffffff", "#353535", "#2a2a2a", "#2a82da", "#ffffff"); }},
    // Windows' High Contrast Black, with QPalette's derived greys.
    {"high_contrast",
     [] {
         QPalette palette = schemePalette("#ffffff", "#000000", "#000000", "#1aebff", "#000000");
         palette.setColor(QPalette::Light, Qt::white);
         palette.setColor(QPalette::Midlight, QColor(0x80, 0x80, 0x80));
         return palette;
     }},
    // qt6ct's "darker": a ground darker than its buttons and its midlight.
    {"darker",
     [] {
         return qtctPalette({"#ffffff", "#424245", "#979797",  "#5e5c5b", "#302f2e", "#4a4947",
                             "#ffffff", "#ffffff", "#ffffff",  "#3d3d3d", "#222020", "#e7e4e0",
                             "#12608a", "#f9f9f9", "#0986d3",  "#a70b06", "#5c5b5a", "#ffffff",
                             "#3f3f36", "#ffffff", "#80ffffff"});
     }},
};

inline void PrintTo(const Scheme& scheme, std::ostream* out) { *out << scheme.name; }

// The application's palette switched to a scheme while this lives.
class SchemeInForce {
public:
    explicit SchemeInForce(const Scheme& scheme) : saved_(QApplication::palette()) {
        QApplication::setPalette(scheme.palette());
    }
    ~SchemeInForce() { QApplication::setPalette(saved_); }
    SchemeInForce(const SchemeInForce&) = delete;
    SchemeInForce& operator=(const SchemeInForce&) = delete;

private:
    QPalette saved_;
};

// The background is the box's commonest colour, the text the pixel
// farthest from it: the grab decides, not the palette the code chose.
inline double measuredContrast(const QImage& shot, QRect box) {
    std::map<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            ++counts[shot.pixel(x, y)];
        }
    }
    const QRgb background =
        std::ranges::max_element(counts, {}, [](const auto& entry) { return entry.second; })->first;
    double best = 1.0;
    for (const auto& [colour, count] : counts) {
        best = std::max(best, contrastRatio(QColor(colour), QColor(background)));
    }
    return best;
}

}  // namespace corvane::testing
