/*
 * Shows each value at once and passes it to the accessible name through announce(), called
 * directly or by the one-shot pending_ timer.
 */
#include "ui/display_label.h"

#include <utility>

namespace corvane {

DisplayLabel::DisplayLabel(QString meaning, QWidget* parent)
    : QLabel(parent), meaning_(std::move(meaning)) {
    setAccessibleName(meaning_);
    pending_.setSingleShot(true);
    connect(&pending_, &QTimer::timeout, this, [this] { announce(); });
}

void DisplayLabel::showValue(const QString& value) {
    setText(value);
    // The waiting announcement reads text() when it fires, so it will carry this value.
    if (pending_.isActive()) {
        return;
    }
    const qint64 since =
        sinceAnnounced_.isValid() ? sinceAnnounced_.elapsed() : kAnnounceIntervalMs;
    if (since >= kAnnounceIntervalMs) {
        announce();
    } else {
        // If 300 ms have passed, the timer runs for the other 700.
        pending_.start(static_cast<int>(kAnnounceIntervalMs - since));
    }
}

void DisplayLabel::announce() {
    const QString name = text().isEmpty() ? meaning_ : meaning_ + QLatin1Char(' ') + text();
    sinceAnnounced_.start();
    // Setting the name sends the change to assistive technology, even when
    // it is the same.
    if (name != accessibleName()) {
        setAccessibleName(name);
    }
}

}  // namespace corvane
