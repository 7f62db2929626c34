#include "ui/empty_field_guard.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace corvane {

EmptyFieldGuard::EmptyFieldGuard(QWidget& window, ShowMessage showMessage)
    : QObject(&window), window_(window), showMessage_(std::move(showMessage)) {
    // The press is seen on its way to the top-level window, while the
    // focus has not moved yet.
    QApplication::instance()->installEventFilter(this);
}

void EmptyFieldGuard::guardField(QLineEdit& field, QString emptyMessage) {
    fields_.push_back({&field, std::move(emptyMessage)});
}

void EmptyFieldGuard::exempt(QWidget& control) { exempt_.push_back(&control); }

bool EmptyFieldGuard::refusesTab(bool next) { return refusesMoveTo(tabTarget(next)); }

bool EmptyFieldGuard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) {
        return false;
    }
    if (showing_ || watched == nullptr || watched != window_.windowHandle()) {
        return false;
    }
    const auto& mouse = static_cast<const QMouseEvent&>(*event);
    QWidget* under = window_.childAt(mouse.position().toPoint());
    return refusesMoveTo(clickTarget(under));
}

bool EmptyFieldGuard::refusesMoveTo(const QWidget* target) {
    const Guarded* guarded = focusedField();
    if (target == nullptr || guarded == nullptr || target == guarded->field) {
        return false;
    }
    if (std::find(exempt_.begin(), exempt_.end(), target) != exempt_.end()) {
        return false;
    }
    // Exactly empty: a lone blank is a text like any other.
    if (!guarded->field->text().isEmpty()) {
        return false;
    }
    showing_ = true;
    showMessage_(guarded->message);
    showing_ = false;
    return true;
}

const EmptyFieldGuard::Guarded* EmptyFieldGuard::focusedField() const {
    const QWidget* focused = window_.focusWidget();
    for (const Guarded& guarded : fields_) {
        if (guarded.field == focused) {
            return &guarded;
        }
    }
    return nullptr;
}

// The widget Qt's own Tab handling will pick: the next (or previous) one in
// the focus chain that takes Tab focus, is shown and is enabled.
QWidget* EmptyFieldGuard::tabTarget(bool next) const {
    QWidget* start = window_.focusWidget();
    if (start == nullptr) {
        return nullptr;
    }
    for (QWidget* w = next ? start->nextInFocusChain() : start->previousInFocusChain();
         w != nullptr && w != start; w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->focusProxy() == nullptr &&
            w->isVisibleTo(&window_) && w->isEnabled() && w->window() == &window_) {
            return w;
        }
    }
    return nullptr;
}

// The widget click-to-focus will pick: the first enabled one, from the
// widget under the mouse outwards, that takes focus on a click.
QWidget* EmptyFieldGuard::clickTarget(QWidget* under) const {
    for (QWidget* w = under; w != nullptr && w != &window_; w = w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
            return w;
        }
    }
    return nullptr;
}

}  // namespace corvane
