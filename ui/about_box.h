#pragma once

#include <QString>

class QWidget;

namespace corvane {

QString aboutText();

// Modal; returns when the user closes it.
void showAboutBox(QWidget* parent);

}  // namespace corvane
