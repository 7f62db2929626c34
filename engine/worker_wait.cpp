#include "engine/worker_wait.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace {

constexpr const char* kPolicy = "OMP_WAIT_POLICY";
// The kernel's name for the running file, which works even once its path
// has gone; the process is then named "exe".
constexpr const char* kRunningFile = "/proc/self/exe";

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The arguments the kernel started the process with, NUL-separated in
// /proc; main() sees only the program's own when the loader was started.
std::optional<std::vector<std::string>> startArguments() {
    const int fd = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string text;
    std::array<char, 4096> buffer{};
    ssize_t n = 0;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) {
        text.append(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (n < 0 || text.empty()) {
        return std::nullopt;
    }
    std::vector<std::string> arguments;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\0', start);
        arguments.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return arguments;
}

bool sameFile(const char* a, const char* b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a, &first) == 0 && ::stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// The running file by its path, after which the kernel names the process
// it starts.
std::string runningFile() {
    std::array<char, PATH_MAX> path{};
    const ssize_t n = ::readlink(kRunningFile, path.data(), path.size() - 1);
    if (n <= 0 || !sameFile(path.data(), kRunningFile)) {
        return kRunningFile;
    }
    return {path.data(), static_cast<std::size_t>(n)};
}

}  // namespace

bool isWaitPolicy(std::string_view text) {
    const std::string_view word = trimmed(text);
    const auto is = [word](std::string_view name) {
        return word.size() == name.size() &&
               ::strncasecmp(word.data(), name.data(), name.size()) == 0;
    };
    return is("active") || is("passive");
}

void restartWithPassiveWorkers() {
    const char* given = std::getenv(kPolicy);  // NOLINT(concurrency-mt-unsafe)
    if (given != nullptr && isWaitPolicy(given)) {
        return;
    }
    const auto arguments = startArguments();
    if (!arguments) {
        return;
    }
    // Only one thread runs yet, so changing the environment is safe.
    if (::setenv(kPolicy, "passive", 1) != 0) {  // NOLINT(concurrency-mt-unsafe)
        return;
    }
    std::vector<char*> argv;
    argv.reserve(arguments->size() + 1);
    for (const std::string& argument : *arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));  // NOLINT
    }
    argv.push_back(nullptr);
    ::execv(runningFile().c_str(), argv.data());
}

}  // namespace corvane
