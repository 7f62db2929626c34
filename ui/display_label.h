#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QString>
#include <QTimer>

namespace corvane {

// A label that shows a value and is heard as its meaning with that value
// ("Generation: 523"). Once a QLabel has an accessible name it no longer
// announces its text changes, so the name is updated here, at most once a
// second: at once when the last update is a second old, otherwise when the
// second is up, with the value of that moment. Twenty generations a second
// thus make one announcement, and the last value is always announced.
class DisplayLabel final : public QLabel {
public:
    static constexpr int kAnnounceIntervalMs = 1000;

    DisplayLabel(QString meaning, QWidget* parent);

    void showValue(const QString& value);

private:
    void announce();

    QString meaning_;
    QElapsedTimer sinceAnnounced_;
    QTimer pending_;
};

}  // namespace corvane
