#pragma once

#include <string_view>

namespace corvane {

// What a shell sees of how the program ended, GNU's way: the statuses it
// exits with and the name in front of every message on standard error.

inline constexpr int kExitSucceeded = 0;
// A report, standard output or the display failed while the program ran.
inline constexpr int kExitFailed = 1;
// A bad command line, or fields that Set Para. refuses.
inline constexpr int kExitBadCommandLine = 2;
// A signal that stopped the program, as a shell reports it.
constexpr int exitStatusOfSignal(int signal) { return 128 + signal; }
// The signal behind a status that exitStatusOfSignal gave, 0 for any other.
constexpr int signalOfExitStatus(int status) { return status > 128 ? status - 128 : 0; }

inline constexpr std::string_view kMessagePrefix = "corvane: ";

}  // namespace corvane
