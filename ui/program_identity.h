#pragma once

#include <QIcon>
#include <QString>

namespace corvane {

// The program's name: the window caption, every message box's title and the
// class part of the window's WM_CLASS, which the desktop entry names.
QString programName();
QString programVersion();
// The reverse-DNS id that the desktop entry, the icon and the metainfo are
// installed under.
QString applicationId();

// The icon rendered at every hicolor size and compiled into the program, so
// the window has one without the SVG image plugin or an installed theme.
QIcon programIcon();

// Name, version, desktop id and window icon of the running application;
// call once, right after the QApplication is made.
void identifyApplication();

}  // namespace corvane
