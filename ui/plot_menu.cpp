/*
 * Opens one menu over the plot, from the mouse at the pointer or from the keyboard at the plot's
 * centre. Each entry's action belongs to both the menu and the window, because a free-standing
 * context menu does not make its shortcuts work by itself.
 */
#include "ui/plot_menu.h"

#include <QAction>
#include <QWidget>

#include <utility>

namespace corvane {

PlotMenu::PlotMenu(QWidget& window, QWidget& plot)
    : QObject(&window), window_(window), plot_(plot), menu_(&window) {
    // Under this policy Qt emits customContextMenuRequested, with the point in the plot's own
    // coordinates.
    plot_.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&plot_, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { popUp(plot_.mapToGlobal(at)); });
    // From the keyboard the menu opens over the plot, wherever the focus is.
    auto* open = new QAction(this);
    open->setShortcuts({QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)});
    open->setShortcutContext(Qt::WindowShortcut);
    connect(open, &QAction::triggered, this,
            [this] { popUp(plot_.mapToGlobal(plot_.rect().center())); });
    window_.addAction(open);
}

QAction& PlotMenu::addEntry(const QString& text, const QKeySequence& shortcut,
                            std::function<void()> triggered) {
    QAction* entry = menu_.addAction(text);
    entry->setShortcut(shortcut);
    entry->setShortcutContext(Qt::WindowShortcut);
    entry->setShortcutVisibleInContextMenu(true);
    connect(entry, &QAction::triggered, this, std::move(triggered));
    window_.addAction(entry);
    return *entry;
}

// popup() returns at once, so the menu has to be a member that outlives this call.
void PlotMenu::popUp(QPoint global) { menu_.popup(global); }

}  // namespace corvane
