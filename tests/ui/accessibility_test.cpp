#include <gtest/gtest.h>

#include <QAccessible>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <cstddef>
#include <initializer_list>
#include <map>
#include <vector>

#include "tests/support/window_test.h"
#include "ui/display_label.h"
#include "ui/program_identity.h"

namespace corvane {
namespace {

class Accessibility : public testing::WindowTest {
protected:
    // The window's accessible children, by the control each one stands for.
    std::map<Item, QAccessibleInterface*> accessibleChildren() {
        std::map<Item, QAccessibleInterface*> found;
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window());
        EXPECT_NE(root, nullptr);
        if (root == nullptr) {
            return found;
        }
        for (int i = 0; i < root->childCount(); ++i) {
            QAccessibleInterface* child = root->child(i);
            for (const ItemRow& row : kWindowLayout) {
                if (child != nullptr && child->object() == widget(row.item)) {
                    found[row.item] = child;
                }
            }
        }
        return found;
    }

    static QString name(QAccessibleInterface* iface) { return iface->text(QAccessible::Name); }
};

TEST_F(Accessibility, EveryControlIsInTheTreeWithItsNameRoleAndDescription) {
    struct Row {
        Item item;
        QAccessible::Role role;
        const char* name;
    };
    const Row rows[] = {
        {Item::PopSizeText, QAccessible::EditableText, "Popu. Size"},
        {Item::DimensionText, QAccessible::EditableText, "Dimension"},
        {Item::GloLocText, QAccessible::EditableText, "Glo/Loc"},
        {Item::MinErrorText, QAccessible::EditableText, "Min Error"},
        {Item::MaxVText, QAccessible::EditableText, "Max. Vel."},
        {Item::MaxPText, QAccessible::EditableText, "Max. Pos."},
        {Item::MaxIterText, QAccessible::EditableText, "Max. No. Iter"},
        {Item::InertiaWText, QAccessible::EditableText, "Inertia Wei."},
        {Item::OutFileText, QAccessible::EditableText, "Output File"},
        {Item::List_fun, QAccessible::List, "Fun. Type"},
        {Item::picSwarm1, QAccessible::Graphic, "Swarm plot"},
        {Item::Label_fun, QAccessible::StaticText, "Function Type:"},
        {Item::Label_gen, QAccessible::StaticText, "Generation:"},
        {Item::Label_binx, QAccessible::StaticText, "Best Particle:"},
        {Item::Label_bfit, QAccessible::StaticText, "Best Fitness:"},
        {Item::Label10, QAccessible::StaticText, "Generation:"},
        {Item::Label9, QAccessible::StaticText, "Fun. Type"},
        {Item::cmdStart, QAccessible::PushButton, "Set Para."},
        {Item::cmdSwarm, QAccessible::PushButton, "Run"},
        {Item::cmdPause, QAccessible::PushButton, "Pause"},
        {Item::cmdStop, QAccessible::PushButton, "Stop"},
        {Item::cmdExit, QAccessible::PushButton, "Exit"},
        {Item::cmdHelp, QAccessible::PushButton, "About"},
    };
    const std::map<Item, QAccessibleInterface*> children = accessibleChildren();
    EXPECT_EQ(children.size(), kItemCount);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(rowOf(row.item).name));
        const auto found = children.find(row.item);
        ASSERT_NE(found, children.end());
        EXPECT_EQ(found->second->role(), row.role);
        EXPECT_EQ(name(found->second), QString::fromLatin1(row.name));
    }
    for (const auto& [item, iface] : children) {
        SCOPED_TRACE(std::string(rowOf(item).name));
        EXPECT_FALSE(name(iface).trimmed().isEmpty());
        if (item != Item::picSwarm1) {
            EXPECT_EQ(iface->text(QAccessible::Description),
                      QString::fromUtf8(rowOf(item).tooltip));
        }
    }
}

// The tooltip names the plot's first state; the description what it shows.
TEST_F(Accessibility, ThePlotIsDescribedByWhatItShowsAndKeepsItsTooltip) {
    QAccessibleInterface* plot = QAccessible::queryAccessibleInterface(widget(Item::picSwarm1));
    ASSERT_NE(plot, nullptr);
    const QString description = plot->text(QAccessible::Description);
    for (const char* words : {"first two coordinates", "ten times", "red", "yellow", "white"}) {
        EXPECT_TRUE(description.contains(QLatin1String(words))) << words;
    }
    EXPECT_EQ(widget(Item::picSwarm1)->toolTip(), QStringLiteral("Initialization"));
}

TEST_F(Accessibility, TheWindowIsAFrameNamedAfterTheProgram) {
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->role(), QAccessible::Window);
    EXPECT_EQ(name(root), programName());
}

TEST_F(Accessibility, ListEntriesAreHeardByTheirText) {
    auto* list = get<QListWidget>(Item::List_fun);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(iface, nullptr);
    QStringList heard;
    for (int i = 0; i < iface->childCount(); ++i) {
        heard << name(iface->child(i));
    }
    for (int row = 0; row < list->count(); ++row) {
        EXPECT_TRUE(heard.contains(list->item(row)->text()))
            << list->item(row)->text().toStdString();
    }
}

TEST_F(Accessibility, ButtonsAreHeardByTheCaptionTheyShowNow) {
    get<QPushButton>(Item::cmdPause)->setText(QStringLiteral("Continue..."));
    EXPECT_EQ(name(QAccessible::queryAccessibleInterface(widget(Item::cmdPause))),
              QStringLiteral("Continue..."));
}

TEST_F(Accessibility, TheFunctionDisplayIsHeardWithTheChoice) {
    // Announcements come at most once a second, so one choice: the caption
    // that differs from its list entry.
    chooseFunction(3);
    const std::string_view caption = kBenchmarkFunctions[3].caption;
    EXPECT_EQ(name(QAccessible::queryAccessibleInterface(widget(Item::Label_fun))),
              QStringLiteral("Function Type: ") + QString::fromUtf8(caption));
}

// The names a screen reader hears from some widgets while this lives, each
// with the time it was first heard. Read every millisecond: Qt hands the
// name change events themselves only to an active accessibility bridge.
class HeardNames {
public:
    struct Heard {
        qint64 ms;
        QString name;
    };

    explicit HeardNames(std::initializer_list<QWidget*> widgets) {
        for (QWidget* widget : widgets) {
            heard_[widget];
        }
        poll_.setTimerType(Qt::PreciseTimer);
        poll_.setInterval(1);
        QObject::connect(&poll_, &QTimer::timeout, &poll_, [this] { listen(); });
        clock_.start();
        listen();
        poll_.start();
    }

    const std::vector<Heard>& of(QWidget* widget) const { return heard_.at(widget); }

private:
    void listen() {
        for (auto& [widget, names] : heard_) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
            const QString name = iface != nullptr ? iface->text(QAccessible::Name) : QString();
            if (names.empty() || names.back().name != name) {
                names.push_back({clock_.elapsed(), name});
            }
        }
    }

    QElapsedTimer clock_;
    QTimer poll_;
    std::map<QWidget*, std::vector<Heard>> heard_;
};

// Twenty generations a second change the displays twenty times a second; a
// screen reader hears each display at most once a second, the first value
// at once and the run's last value in the end.
TEST_F(Accessibility, DuringARunEachDisplayIsHeardAtMostOnceASecond) {
    // A second, less the 5 % by which Qt's coarse timers may fire early.
    constexpr qint64 kShortestGapMs = 900;
    const HeardNames heard(
        {widget(Item::Label_gen), widget(Item::Label_binx), widget(Item::Label_bfit)});
    chooseFunction(0);
    focusAndType(Item::MinErrorText, QStringLiteral("0"));
    focusAndType(Item::MaxIterText, QStringLiteral("50"));
    field(Item::OutFileText)->setText(resultsPath());
    click(Item::cmdStart);
    click(Item::cmdSwarm);
    ASSERT_TRUE(waitUntilIdle());

    for (const Item item : {Item::Label_gen, Item::Label_binx, Item::Label_bfit}) {
        QWidget* display = widget(item);
        SCOPED_TRACE(display->objectName().toStdString());
        const QString last = labelText(item);
        ASSERT_FALSE(last.isEmpty());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const auto& names = heard.of(display);
                return !names.empty() && names.back().name.endsWith(QLatin1Char(' ') + last);
            },
            3000))
            << "the last value, " << last.toStdString() << ", is heard";
        const std::vector<HeardNames::Heard> names = heard.of(display);
        // Before the run, the meaning alone; then the run's first values at
        // once. The generation also changes after that second.
        ASSERT_GE(names.size(), 2U);
        if (item == Item::Label_gen) {
            EXPECT_TRUE(names[1].name.endsWith(QStringLiteral(": 1")))
                << names[1].name.toStdString();
            EXPECT_GE(names.size(), 3U);
        }
        for (std::size_t i = 2; i < names.size(); ++i) {
            EXPECT_GE(names[i].ms - names[i - 1].ms, kShortestGapMs)
                << names[i - 1].name.toStdString() << " then " << names[i].name.toStdString();
        }
    }
}

// A display held back from announcing shows every value but is heard with
// the first at once and with the last a second later, not with the ones
// between.
TEST(DisplayLabel, AnnouncesAtOnceThenTheLatestValueOnceASecond) {
    DisplayLabel label(QStringLiteral("Generation:"), nullptr);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&label);
    ASSERT_NE(iface, nullptr);
    const auto heard = [iface] { return iface->text(QAccessible::Name); };
    EXPECT_EQ(heard(), QStringLiteral("Generation:"));

    label.showValue(QStringLiteral("1"));
    EXPECT_EQ(heard(), QStringLiteral("Generation: 1"));
    for (int generation = 2; generation <= 50; ++generation) {
        label.showValue(QString::number(generation));
    }
    EXPECT_EQ(label.text(), QStringLiteral("50"));
    EXPECT_EQ(heard(), QStringLiteral("Generation: 1"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard() == QStringLiteral("Generation: 50"); },
                                5 * DisplayLabel::kAnnounceIntervalMs));

    // Just announced: the next value waits for its second too.
    label.showValue(QStringLiteral("51"));
    EXPECT_EQ(heard(), QStringLiteral("Generation: 50"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard() == QStringLiteral("Generation: 51"); },
                                5 * DisplayLabel::kAnnounceIntervalMs));
}

// Desktops find the window's entry and icon by the id the program sets.
TEST(DesktopId, NamesThePackagedDesktopEntryIconAndMetainfo) {
    const QString packaging = QStringLiteral(CORVANE_SOURCE_DIR "/packaging/");
    QFile entry(packaging + applicationId() + QStringLiteral(".desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << entry.fileName().toStdString();
    const QByteArray keys = entry.readAll();
    EXPECT_TRUE(keys.contains("\nIcon=" + applicationId().toUtf8() + "\n"));
    // Docks tie a window to its entry by the class part of WM_CLASS, which
    // Qt takes from the application name.
    EXPECT_TRUE(keys.contains("\nStartupWMClass=" + programName().toUtf8() + "\n"));
    EXPECT_TRUE(QFile::exists(packaging + applicationId() + QStringLiteral(".svg")));
    QFile metainfo(packaging + applicationId() + QStringLiteral(".metainfo.xml"));
    ASSERT_TRUE(metainfo.open(QIODevice::ReadOnly));
    EXPECT_TRUE(metainfo.readAll().contains("<id>" + applicationId().toUtf8() + "</id>"));
}

// Window managers pick the render nearest the size they draw, so every
// hicolor size the package installs is in the program too.
TEST(ProgramIcon, HasARenderAtEveryHicolorSize) {
    const QList<QSize> sizes = programIcon().availableSizes();
    for (const int size : {CORVANE_ICON_SIZES}) {
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
    }
    EXPECT_FALSE(programIcon().pixmap(QSize(48, 48)).isNull());
}

}  // namespace
}  // namespace corvane
