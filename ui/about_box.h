#pragma once

#include <QString>

class QWidget;

namespace corvane {

// The program's name: the window caption and every message box's title.
QString programName();
QString programVersion();

QString aboutText();

// Modal; returns when the user closes it.
void showAboutBox(QWidget* parent);

}  // namespace corvane
