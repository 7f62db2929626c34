#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace corvane {

// Runs job(member) for member 0..members-1 and returns when all have
// returned: member 0 on the calling thread, the others on a team of threads
// kept for the life of the process. Between jobs the team's threads poll
// for a few tens of microseconds, then sleep in the kernel, so a program
// between generations takes no processor time. Callers on several threads
// at once each get a team of their own. A job that throws ends the program.
void teamRun(int members, const std::function<void(int)>& job);

// Where the members of one job meet once between two phases: the last to
// arrive runs settle(), and none goes on before it has returned. Waits as
// the team's threads wait between jobs.
class MeetingPoint {
public:
    explicit MeetingPoint(int members) : toCome_(members) {}

    void arriveAndWait(const std::function<void()>& settle);

private:
    std::atomic<int> toCome_;
    std::atomic<std::uint32_t> open_ = 0;
};

}  // namespace corvane
