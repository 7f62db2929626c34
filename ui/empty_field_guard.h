#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QLineEdit;
class QWidget;

namespace corvane {

// Refuses to let the focus leave an entry field whose text is exactly
// empty: it shows the field's message, the focus stays, and the control
// that was to receive it does not act. Qt has no cancellable validation
// event, so the guard sits where a move can still be stopped: the mouse
// press as it reaches the top-level window, before click-to-focus, and the
// window's focusNextPrevChild for Tab and Shift+Tab.
class EmptyFieldGuard final : public QObject {
public:
    using ShowMessage = std::function<void(const QString&)>;

    EmptyFieldGuard(QWidget& window, ShowMessage showMessage);

    void guardField(QLineEdit& field, QString emptyMessage);
    // Controls a move to which is never checked.
    void exempt(QWidget& control);

    // For focusNextPrevChild: true when the move must not happen.
    bool refusesTab(bool next);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Guarded {
        QLineEdit* field;
        QString message;
    };

    bool refusesMoveTo(const QWidget* target);
    const Guarded* focusedField() const;
    QWidget* tabTarget(bool next) const;
    QWidget* clickTarget(QWidget* under) const;

    QWidget& window_;
    ShowMessage showMessage_;
    std::vector<Guarded> fields_;
    std::vector<const QWidget*> exempt_;
    bool showing_ = false;
};

}  // namespace corvane
