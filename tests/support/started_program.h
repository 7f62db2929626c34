#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace corvane {

// How the shipped program is started: the command and the standard
// descriptors closed before it starts.
struct ProgramStart {
    std::vector<std::string> command{};
    std::vector<int> closed{};
};

// The program started as a desktop would start it, on Qt's offscreen
// platform, ended with SIGKILL when the test is done with it.
class StartedProgram {
public:
    explicit StartedProgram(const ProgramStart& start) {
        std::vector<char*> argv;
        for (const std::string& word : start.command) {
            argv.push_back(const_cast<char*>(word.c_str()));  // NOLINT
        }
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            // As a launcher hands them over; SIG_IGN would be inherited.
            std::signal(SIGPIPE, SIG_DFL);
            std::signal(SIGXFSZ, SIG_DFL);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            for (const int fd : start.closed) {
                ::close(fd);
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~StartedProgram() { stop(); }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }

    // Whether it has come as far as building its window, whose engine
    // thread it starts; false once it has ended or after 20 s.
    bool waitForWindow() {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < giveUp) {
            if (ended()) {
                return false;
            }
            if (hasThread("corvane-engine")) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Whether it has ended, reaping it; its status in exitStatus().
    bool ended() {
        if (status_) {
            return true;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = status;
        }
        return status_.has_value();
    }
    std::optional<int> exitStatus() const {
        return status_ && WIFEXITED(*status_) ? std::optional(WEXITSTATUS(*status_)) : std::nullopt;
    }

    // What /proc says of it now: a file of /proc/<pid>, the target of one
    // of its descriptors.
    std::string proc(const std::string& file) const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/" + file);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string descriptor(int fd) const {
        const std::string link = "/proc/" + std::to_string(pid_) + "/fd/" + std::to_string(fd);
        char target[4096];
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
        return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "(closed)";
    }

    void stop() {
        if (pid_ > 0 && !ended()) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            status_ = status;
        }
    }

private:
    bool hasThread(const std::string& name) const {
        const std::string tasks = "/proc/" + std::to_string(pid_) + "/task";
        DIR* dir = ::opendir(tasks.c_str());
        if (dir == nullptr) {
            return false;
        }
        bool found = false;
        while (const dirent* entry = ::readdir(dir)) {
            std::ifstream comm(tasks + "/" + entry->d_name + "/comm");
            std::string line;
            found = found || (std::getline(comm, line) && line == name);
        }
        ::closedir(dir);
        return found;
    }

    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace corvane
