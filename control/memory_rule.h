#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct MemoryGroup;
struct SwarmParams;

// The limit that leaves a swarm the least room: the memory the system has
// available, or the memory limit of the program's control group.
enum class MemoryLimit { system, group };

// Bytes of memory a swarm could take now, and the limit that says so.
struct MemoryRoom {
    std::uint64_t bytes = 0;
    MemoryLimit limit = MemoryLimit::system;
    bool operator==(const MemoryRoom&) const = default;
};

// The room there is now, or nothing when no limit says. A seam, so tests
// can pretend any figure.
using AvailableMemory = std::function<std::optional<MemoryRoom>()>;

// The room of the running program: the smaller of the system's available
// memory and what its control group leaves.
std::optional<MemoryRoom> memoryRoomNow();

// The same from the files under root ("/" on a running system, a folder
// holding a made-up proc/ and sys/ in a test).
std::optional<MemoryRoom> memoryRoomUnder(const std::filesystem::path& root);

// The room of the running program in the memory groups it was found in
// before (memoryGroups), for a process that asks many times, such as a
// batch before each of its runs.
std::optional<MemoryRoom> memoryRoomIn(const std::vector<MemoryGroup>& groups);

// The tighter of the two figures, the system's on a tie; nothing when
// neither is known.
std::optional<MemoryRoom> tightestRoom(std::optional<std::uint64_t> system,
                                       std::optional<std::uint64_t> group);

// MemAvailable of proc/meminfo under root.
std::optional<std::uint64_t> systemAvailableMemory(const std::filesystem::path& root = "/");

// The MemAvailable figure of a /proc/meminfo text, in bytes.
std::optional<std::uint64_t> parseMemAvailable(std::string_view meminfo);

// Linux grants a large allocation and kills the process later, when the
// pages are touched, so a swarm must fit before it is allocated. It fits
// comfortably when it takes at most half of what is available: the window,
// the rest of the desktop and the estimate's own error need the other half.
// Returns the message for the user when it does not fit; an unknown figure
// lets the swarm through to the allocation, whose failure Run still catches.
// The message names the limit the swarm met.
std::optional<std::string> memoryRefusal(const SwarmParams& params,
                                         std::optional<MemoryRoom> available);

// The message when allocating the swarm failed all the same.
std::string allocationFailure(const SwarmParams& params);

// A size for the user: "1.9 kB", "512.3 MB", "12.9 GB" (powers of ten).
std::string sizeText(std::uint64_t bytes);

}  // namespace corvane
