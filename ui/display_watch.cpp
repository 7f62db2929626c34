#include "ui/display_watch.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/exit_status.h"

namespace corvane {

namespace {

struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};

// What the handler, a plain function for the toolkit, reaches: one watch at
// a time, while the QApplication is made.
struct WatchState {
    std::vector<std::string_view> toolkitArguments;
    std::vector<HeldMessage> held;
};

WatchState& watchState() {
    static WatchState state;
    return state;
}

// The value after a toolkit option, given as "-name value".
std::string toolkitValue(std::string_view name) {
    const auto& arguments = watchState().toolkitArguments;
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == name) {
            return std::string(arguments[i + 1]);
        }
    }
    return {};
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): one thread yet
    return value != nullptr ? value : "";
}

// The platform the toolkit's plugin messages name, and whether it found no
// plugin for it at all.
struct Platform {
    std::string name;
    bool missing = false;
};

Platform platformTried() {
    for (const HeldMessage& message : watchState().held) {
        const qsizetype at = message.text.indexOf(QStringLiteral("platform plugin \""));
        if (at < 0) {
            continue;
        }
        const qsizetype start = at + QStringLiteral("platform plugin \"").size();
        const qsizetype end = message.text.indexOf(QLatin1Char('"'), start);
        return {message.text.mid(start, end - start).toStdString(),
                message.text.startsWith(QStringLiteral("Could not find"))};
    }
    return {};
}

// "cannot open the display ':0': the connection to it failed", or as near
// as the toolkit's messages tell.
std::string whatFailed() {
    const Platform platform = platformTried();
    const std::string quoted = "\"" + platform.name + "\"";
    std::string display;
    if (platform.name.starts_with("xcb")) {
        display = toolkitValue("-display");
        display = display.empty() ? environment("DISPLAY") : display;
    } else if (platform.name.starts_with("wayland")) {
        display = environment("WAYLAND_DISPLAY");
        display = display.empty() ? "wayland-0" : display;
    }
    const std::string which =
        display.empty() ? "the " + quoted + " display" : "the display '" + display + "'";
    if (platform.missing) {
        return "cannot open " + which + ": the window toolkit has no " + quoted + " platform here";
    }
    if (platform.name.starts_with("xcb")) {
        return display.empty() ? "cannot open a display: DISPLAY is not set"
                               : "cannot open " + which + ": the connection to it failed";
    }
    const auto& held = watchState().held;
    return "cannot open " + which + ": " +
           (held.empty() ? std::string("the window toolkit could not start")
                         : held.front().text.toStdString());
}

void holdOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg && text.startsWith(QStringLiteral(
                                  "This application failed to start because no Qt platform"))) {
        const std::string line = std::string(kMessagePrefix) + whatFailed() +
                                 "; 'corvane --batch' runs without a window\n";
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        // In the middle of the toolkit's start nothing is left to tidy.
        std::_Exit(kExitFailed);
    }
    if (type == QtFatalMsg) {
        qInstallMessageHandler(nullptr);
        qt_message_output(type, context, text);
        return;
    }
    watchState().held.push_back({type, context.category != nullptr ? context.category : "", text});
}

}  // namespace

DisplayWatch::DisplayWatch(std::span<const std::string_view> toolkitArguments)
    : previous_(qInstallMessageHandler(holdOrEnd)) {
    watchState().toolkitArguments.assign(toolkitArguments.begin(), toolkitArguments.end());
}

DisplayWatch::~DisplayWatch() {
    qInstallMessageHandler(previous_);
    for (const HeldMessage& message : watchState().held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
        qt_message_output(message.type, context, message.text);
    }
    watchState() = {};
}

}  // namespace corvane
