/*
 * Works out how much memory a swarm may take and words the message when it may not. The system's
 * MemAvailable figure and the room left by the control groups are read separately, and
 * tightestRoom keeps the smaller together with the limit it came from. memoryRefusal then weighs
 * the swarm's bytes against half of that. A figure that can't be read travels as nullopt and drops
 * out of the comparison; with both gone, nothing is refused.
 */
#include "control/memory_rule.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "control/entry_fields.h"
#include "control/memory_group.h"
#include "engine/benchmarks.h"
#include "engine/swarm_state.h"

namespace corvane {

namespace {

// Takes the dimension from runDimension, as memoryRefusal does, so the message quotes the size
// that was tested.
std::string swarmNeeds(const SwarmParams& params) {
    const int dimension = runDimension(params);
    return "The swarm of " + std::to_string(params.popSize) + " particles in " +
           std::to_string(dimension) + " dimensions needs " +
           sizeText(swarmBytes(params.popSize, dimension)) + " of memory";
}

std::string makeSmaller() {
    return "; make " + std::string(entryField(&SwarmParams::popSize).label) + " or " +
           std::string(entryField(&SwarmParams::dimension).label) + " smaller.";
}

}  // namespace

std::optional<MemoryRoom> memoryRoomNow() { return memoryRoomUnder("/"); }

std::optional<MemoryRoom> memoryRoomUnder(const std::filesystem::path& root) {
    return tightestRoom(systemAvailableMemory(root), groupRoom(root));
}

// Only the search for the groups is saved: the system's figure is still read anew on each call.
std::optional<MemoryRoom> memoryRoomIn(const std::vector<MemoryGroup>& groups) {
    return tightestRoom(systemAvailableMemory("/"), groupRoom(groups));
}

std::optional<MemoryRoom> tightestRoom(std::optional<std::uint64_t> system,
                                       std::optional<std::uint64_t> group) {
    if (group && (!system || *group < *system)) {
        return MemoryRoom{*group, MemoryLimit::group};
    }
    if (system) {
        return MemoryRoom{*system, MemoryLimit::system};
    }
    return std::nullopt;
}

std::optional<std::uint64_t> systemAvailableMemory(const std::filesystem::path& root) {
    std::ifstream in(root / "proc/meminfo");
    if (!in) {
        return std::nullopt;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return parseMemAvailable(text);
}

std::optional<std::uint64_t> parseMemAvailable(std::string_view meminfo) {
    constexpr std::string_view kKey = "MemAvailable:";
    std::size_t at = 0;
    // The key is tested at line starts only. A last line without a newline moves at to the end,
    // which stops the loop before compare could throw.
    while (at < meminfo.size() && meminfo.compare(at, kKey.size(), kKey) != 0) {
        const std::size_t eol = meminfo.find('\n', at);
        at = eol == std::string_view::npos ? meminfo.size() : eol + 1;
    }
    if (at >= meminfo.size()) {
        return std::nullopt;
    }
    std::string_view line = meminfo.substr(at + kKey.size());
    line = line.substr(0, line.find('\n'));
    const auto first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    line.remove_prefix(first);
    std::uint64_t kibibytes = 0;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), kibibytes);
    // What follows the digits must be exactly " kB": "2048 kB" gives 2048 and then 2097152 bytes,
    // while a bare "2048" gives nothing.
    const std::string_view unit{end, static_cast<std::size_t>(line.data() + line.size() - end)};
    // The kernel writes kB and means KiB.
    if (ec != std::errc{} || unit != " kB" ||
        kibibytes > std::numeric_limits<std::uint64_t>::max() / 1024) {
        return std::nullopt;
    }
    return kibibytes * 1024;
}

std::optional<std::string> memoryRefusal(const SwarmParams& params,
                                         std::optional<MemoryRoom> available) {
    if (!available) {
        return std::nullopt;
    }
    const std::uint64_t needed = swarmBytes(params.popSize, runDimension(params));
    // Halving the room, rather than doubling the need, can't overflow. With 1001 bytes of room the
    // half is 500, so 500 passes and 501 is refused.
    if (needed <= available->bytes / 2) {
        return std::nullopt;
    }
    const std::string room = sizeText(available->bytes);
    const std::string where =
        available->limit == MemoryLimit::system
            ? room + " the system has available"
            : room + " left under the memory limit of Corvane's control group";
    return swarmNeeds(params) + ", more than half of the " + where + makeSmaller();
}

std::string allocationFailure(const SwarmParams& params) {
    return swarmNeeds(params) + ", which the system could not provide" + makeSmaller();
}

std::string sizeText(std::uint64_t bytes) {
    if (bytes < 1000) {
        return std::to_string(bytes) + " bytes";
    }
    struct Unit {
        double size;
        const char* name;
    };
    constexpr Unit kUnits[]{{1e3, " kB"}, {1e6, " MB"}, {1e9, " GB"}};
    const auto value = static_cast<double>(bytes);
    // The largest unit whose figure reads 1.0 or more once rounded.
    const Unit* unit = &kUnits[0];
    for (const Unit& u : kUnits) {
        // The last match wins, so kUnits must stay in ascending order. 999960 bytes reads "1.0 MB"
        // instead of "1000.0 kB"; 999940 stays "999.9 kB".
        if (value >= 0.99995 * u.size) {
            unit = &u;
        }
    }
    // Locale-free, like the range messages.
    char buffer[32];
    // The largest 64-bit count gives 13 characters, well within the buffer. to_chars writes no
    // terminating null, so the string is built up to result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value / unit->size,
                                      std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr) + unit->name;
}

}  // namespace corvane
