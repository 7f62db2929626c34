#pragma once

#include <QString>

class QWidget;

namespace corvane {

// The program's name: the window caption and every message box's title.
QString programName();
QString programVersion();
// The reverse-DNS id that the desktop entry, the icon and the metainfo are
// installed under.
QString applicationId();

QString aboutText();

// Modal; returns when the user closes it.
void showAboutBox(QWidget* parent);

}  // namespace corvane
