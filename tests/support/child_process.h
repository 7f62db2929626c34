#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace corvane {

// In a forked child: becomes program with the arguments after its name, or
// ends with status 127 where it cannot.
[[noreturn]] inline void execProgram(const char* program,
                                     const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(program, argv.data());
    ::_exit(127);
}

// How a child run by runInChild ended.
struct ChildOutcome {
    std::string output;  // what its body returned
    int signal = 0;      // the signal that ended it, 0 when it finished
    bool timedOut() const { return signal == SIGALRM; }
};

// Runs body in a forked child whose signals named in defaults are back at
// their default disposition, so a signal that would kill the program kills
// only the child. The child is ended after the given seconds; a body that
// hangs shows as timed out.
inline ChildOutcome runInChild(const std::function<std::string()>& body,
                               std::initializer_list<int> defaults, unsigned seconds = 30) {
    int channel[2];
    if (::pipe(channel) != 0) {
        return {"no pipe", 0};
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return {"no fork", 0};
    }
    if (pid == 0) {
        ::close(channel[0]);
        for (const int signal : defaults) {
            std::signal(signal, SIG_DFL);
        }
        ::alarm(seconds);
        const std::string output = body();
        std::size_t sent = 0;
        while (sent < output.size()) {
            const ssize_t n = ::write(channel[1], output.data() + sent, output.size() - sent);
            if (n <= 0) {
                ::_exit(2);
            }
            sent += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    ChildOutcome outcome;
    char buffer[65536];
    ssize_t n = 0;
    while ((n = ::read(channel[0], buffer, sizeof buffer)) != 0) {
        if (n > 0) {
            outcome.output.append(buffer, static_cast<std::size_t>(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return outcome;
}

}  // namespace corvane
