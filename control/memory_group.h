#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// A container, a systemd slice with MemoryMax or a CI runner puts the
// program in a control group whose memory limit the kernel enforces by
// killing it, however much the machine has free.

enum class GroupVersion { v1, v2 };

// The folder of one of the program's memory groups and the mount it sits
// under, both as seen under the root the files were read from.
struct MemoryGroup {
    GroupVersion version;
    std::filesystem::path folder;
    std::filesystem::path mountPoint;
};

// The program's memory groups, read from proc/self/cgroup and
// proc/self/mountinfo under root ("/" on a running system; a folder
// holding a made-up tree in a test): the cgroup v2 group, and the v1 group
// of the memory controller, each where it exists. Without mountinfo the
// usual mounts, sys/fs/cgroup and sys/fs/cgroup/memory, are taken.
std::vector<MemoryGroup> memoryGroups(const std::filesystem::path& root);

// The least room any limit leaves, over every group from the program's own
// up to its mount: the limit (v2 memory.max, v1 memory.limit_in_bytes) less
// the group's usage (memory.current, memory.usage_in_bytes) less the file
// cache the kernel would drop before it kills (inactive_file of
// memory.stat, total_inactive_file in v1). Nothing when no group limits
// memory.
std::optional<std::uint64_t> groupRoom(const std::filesystem::path& root);

// The same for groups found before: the limits and usages are read afresh,
// the groups' folders are not looked for again.
std::optional<std::uint64_t> groupRoom(const std::vector<MemoryGroup>& groups);

// A path of mountinfo, whose spaces, tabs, newlines and backslashes are
// written as octal escapes (\040).
std::string decodeMountPath(std::string_view field);

}  // namespace corvane
