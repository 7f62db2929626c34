#pragma once

#include <QColor>
#include <QPalette>

#include "ui/window_layout.h"

class QWidget;

namespace corvane {

// Text at least this much apart from its background is readable (WCAG AA).
inline constexpr double kReadableContrast = 4.5;

// The palette role that stands for each background the window table names:
// the classic system colours mapped to the closest role. The borders have no
// role of their own; in a light scheme the midlight is the nearest grey (202
// against 212, 208, 200 in Fusion's default palette), unless no text reads
// on it (a high-contrast scheme's midlight is halfway between black and
// white). In a dark scheme, and where no text reads on the midlight, they
// take the window colour: a dark scheme's midlight is a raised grey
// (qt6ct's "darker" has #5e5c5b over its #222020 ground).
QPalette::ColorRole roleOf(Background background, const QPalette& palette);
// Whether the scheme writes light text on a dark ground.
bool isDark(const QPalette& palette);
// The window's own background, the classic active border.
QPalette::ColorRole windowBackgroundRole(const QPalette& palette);

// WCAG's contrast ratio of two colours, from 1 (the same) to 21 (black on
// white).
double contrastRatio(const QColor& a, const QColor& b);

// The text role that reads best on a background role: of the roles that may
// go with it the one that contrasts most, the paired one (ButtonText on
// Button) where they tie. On the highlighted-text colour, which pairs with
// nothing, that is the highlight, the window text or else the window.
QPalette::ColorRole textRoleOn(const QPalette& palette, QPalette::ColorRole background);

// Fills the widget with the role's colour and writes its text in the role
// that reads best on it, both from the palette it has now.
void paintFromPalette(QWidget& widget, QPalette::ColorRole background);

}  // namespace corvane
