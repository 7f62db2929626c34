#pragma once

#include <QKeySequence>
#include <QMenu>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QWidget;

namespace corvane {

// The plot's context menu, beside the window's described controls: the
// right button opens it on the plot, the Menu key and Shift+F10 anywhere in
// the active window, and each entry's shortcut works window-wide.
class PlotMenu final : public QObject {
public:
    PlotMenu(QWidget& window, QWidget& plot);

    QAction& addEntry(const QString& text, const QKeySequence& shortcut,
                      std::function<void()> triggered);
    const QMenu& menu() const { return menu_; }

private:
    void popUp(QPoint global);

    QWidget& window_;
    QWidget& plot_;
    QMenu menu_;
};

}  // namespace corvane
