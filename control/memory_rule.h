#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

struct SwarmParams;

// Bytes of memory the system could hand out now, or nothing when it does
// not say. A seam, so tests can pretend any figure.
using AvailableMemory = std::function<std::optional<std::uint64_t>()>;

// MemAvailable of /proc/meminfo.
std::optional<std::uint64_t> systemAvailableMemory();

// The MemAvailable figure of a /proc/meminfo text, in bytes.
std::optional<std::uint64_t> parseMemAvailable(std::string_view meminfo);

// Linux grants a large allocation and kills the process later, when the
// pages are touched, so a swarm must fit before it is allocated. It fits
// comfortably when it takes at most half of what is available: the window,
// the rest of the desktop and the estimate's own error need the other half.
// Returns the message for the user when it does not fit; an unknown figure
// lets the swarm through to the allocation, whose failure Run still catches.
std::optional<std::string> memoryRefusal(const SwarmParams& params,
                                         std::optional<std::uint64_t> available);

// The message when allocating the swarm failed all the same.
std::string allocationFailure(const SwarmParams& params);

// A size for the user: "1.9 kB", "512.3 MB", "12.9 GB" (powers of ten).
std::string sizeText(std::uint64_t bytes);

}  // namespace corvane
