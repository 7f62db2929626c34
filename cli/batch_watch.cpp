/*
 * Watches a running batch from a thread of its own, turning SIGINT and SIGTERM into a flag in
 * BatchState and redrawing a progress line on standard error. The signals are blocked and read
 * through a descriptor, so no handler runs; a second descriptor wakes the thread to end it. The
 * terminal mutex and progressShown let whoever prints a line wipe the progress first.
 */
#include "cli/batch_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <utility>

namespace corvane {

namespace {

constexpr int kBarWidth = 20;
constexpr int kRedrawMilliseconds = 100;
// Back to column 0 and the line cleared from there.
constexpr const char* kWipe = "\r\033[K";

std::string clockText(std::chrono::steady_clock::duration duration) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    char text[32];
    if (seconds >= 3600) {
        std::snprintf(
            text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
            static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    }
    return text;
}

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

std::string progressLine(std::uint64_t done, std::uint64_t total,
                         std::chrono::steady_clock::duration elapsed) {
    // Rounded down, so with runs to do the bar fills only at the last one: 7 of 30 give 7 * 20 /
    // 30 = 4 marks.
    const auto filled = total == 0 ? kBarWidth : static_cast<int>(done * kBarWidth / total);
    std::string line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "] " +
                       std::to_string(done) + "/" + std::to_string(total) + " runs, " +
                       clockText(elapsed) + " elapsed";
    // Takes the remaining runs to last as long on average as those done: 10 of 40 after 60 s leave
    // 60 * 30 / 10 = 180 s, shown as 3:00.
    if (done > 0 && done < total) {
        const auto left = elapsed * static_cast<double>(total - done) / static_cast<double>(done);
        line += ", about " +
                clockText(std::chrono::duration_cast<std::chrono::steady_clock::duration>(left)) +
                " left";
    }
    return line;
}

// The caller keeps the returned lock while it writes, or the watch could redraw the progress line
// in between.
std::unique_lock<std::mutex> clearTerminal(BatchState& state) {
    std::unique_lock lock(state.terminal);
    if (std::exchange(state.progressShown, false)) {
        std::fputs(kWipe, stderr);
        std::fflush(stderr);
    }
    return lock;
}

BatchWatch::BatchWatch(BatchState& state, std::uint64_t runs, bool progress)
    : state_(state), runs_(runs), progress_(progress) {
    const sigset_t set = stopSignals();
    // A new thread inherits this mask, so the watch has to be built before any worker starts; a
    // thread with the signals unblocked could take one by its default action, ending the process.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signals_ = ::signalfd(-1, &set, SFD_CLOEXEC);
    done_ = ::eventfd(0, EFD_CLOEXEC);
    thread_ = std::thread([this] { watch(); });
}

BatchWatch::~BatchWatch() {
    const std::uint64_t one = 1;
    if (::write(done_, &one, sizeof one) < 0) {
        // Nothing wakes the watch; it ends with the process.
        thread_.detach();
    } else {
        // Joined before the descriptors are closed, since the thread polls both until it ends.
        thread_.join();
    }
    ::close(done_);
    ::close(signals_);
}

void BatchWatch::watch() {
    pollfd fds[2]{{signals_, POLLIN, 0}, {done_, POLLIN, 0}};
    for (;;) {
        if (progress_) {
            draw(false);
        }
        const int ready = ::poll(fds, 2, progress_ ? kRedrawMilliseconds : -1);
        if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
            signalfd_siginfo info{};
            if (::read(signals_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                int none = 0;
                // Succeeds only while the flag is 0, so the first signal is kept and later ones
                // are read and dropped.
                state_.stopSignal.compare_exchange_strong(none, static_cast<int>(info.ssi_signo));
            }
        }
        if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
            break;
        }
    }
    if (progress_) {
        draw(true);
    }
}

void BatchWatch::draw(bool last) {
    // The line is wiped at the end, so the lines and messages that follow
    // start on a clean line.
    const std::string line = last ? std::string()
                                  : progressLine(state_.finishedRuns.load(), runs_,
                                                 std::chrono::steady_clock::now() - start_);
    const std::lock_guard lock(state_.terminal);
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
    std::fflush(stderr);
    state_.progressShown = !last;
}

}  // namespace corvane
