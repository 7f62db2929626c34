/*
 * Finds the memory control groups this process runs in and works out how many bytes their limits
 * still leave. memoryGroups takes the group's path from /proc/self/cgroup and the mounts from
 * /proc/self/mountinfo, and joins them into a folder for each cgroup version that has a path.
 * groupRoom then climbs from that folder to the mount point and keeps the smallest room it meets.
 * System paths are looked up below a given root, and a file that cannot be opened counts as empty
 * or as setting no limit, so failures surface as an empty result, not an error.
 */
#include "control/memory_group.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace corvane {

namespace fs = std::filesystem;

namespace {

// Reads to the end of the stream instead of asking for a size, since files under /proc report a
// size of zero. An empty optional means the file did not open, unlike an empty string.
std::optional<std::string> readText(const fs::path& file) {
    std::ifstream in(file);
    if (!in) {
        return std::nullopt;
    }
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An absolute path of the running system as seen under root.
fs::path under(const fs::path& root, const fs::path& absolute) {
    // The leading slash has to go first: joining an absolute path with / would discard root.
    return root / absolute.relative_path();
}

// The parts are views into text, which must outlive them. Empty parts are kept, so a text ending
// in the separator yields a last empty part and an empty text yields one; callers must cope with
// both.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find(separator, at);
        parts.push_back(text.substr(at, end == std::string_view::npos ? end : end - at));
        if (end == std::string_view::npos) {
            return parts;
        }
        at = end + 1;
    }
}

// A whole number, alone on its line: "max" and anything else is none.
std::optional<std::uint64_t> numberIn(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The value of "key value" in a memory.stat text.
std::optional<std::uint64_t> statValue(std::string_view stat, std::string_view key) {
    for (const std::string_view line : split(stat, '\n')) {
        // The space right after the key keeps a longer key with the same beginning from matching,
        // and comparing from the start of the line keeps "total_inactive_file" from answering for
        // "inactive_file".
        if (line.size() > key.size() && line.substr(0, key.size()) == key &&
            line[key.size()] == ' ') {
            return numberIn(line.substr(key.size() + 1));
        }
    }
    return std::nullopt;
}

struct Mount {
    GroupVersion version;
    fs::path root;   // the folder of the hierarchy the mount shows
    fs::path point;  // where it is mounted
};

bool listsController(std::string_view list, std::string_view controller) {
    const std::vector<std::string_view> names = split(list, ',');
    return std::find(names.begin(), names.end(), controller) != names.end();
}

// The cgroup mounts of a mountinfo text: "id parent major:minor root point
// options [optional fields] - type source super-options".
std::vector<Mount> cgroupMounts(std::string_view mountinfo) {
    std::vector<Mount> mounts;
    for (const std::string_view line : split(mountinfo, '\n')) {
        const std::vector<std::string_view> fields = split(line, ' ');
        // The number of optional fields varies, so the type and super-options are counted from the
        // dash, while root and point sit at fixed places before it. In "36 25 0:31 /
        // /sys/fs/cgroup rw - cgroup2 cgroup2 rw", fields[4] is the mount point and dash[1] the
        // type.
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 4) {
            continue;
        }
        const std::string_view type = dash[1];
        const bool v2 = type == "cgroup2";
        // v1 can mount its controllers separately, so only a mount whose super-options list memory
        // counts; v2 has a single hierarchy.
        if (!v2 && !(type == "cgroup" && listsController(dash[3], "memory"))) {
            continue;
        }
        // Decoding waits until the line is split, because a decoded space would break a path into
        // two fields.
        mounts.push_back({v2 ? GroupVersion::v2 : GroupVersion::v1,
                          fs::path(decodeMountPath(fields[3])),
                          fs::path(decodeMountPath(fields[4]))});
    }
    return mounts;
}

// The group's path in each hierarchy of a /proc/self/cgroup text:
// "0::path" for v2, "id:controllers:path" for v1.
std::optional<std::string> groupPath(std::string_view cgroup, GroupVersion version) {
    for (const std::string_view line : split(cgroup, '\n')) {
        const std::size_t first = line.find(':');
        // Only the first two colons separate, so a path with colons of its own stays whole.
        const std::size_t second =
            first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) {
            continue;
        }
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        // "0::/jobs" gives "/jobs" for v2; "4:cpu,memory:/jobs" gives it for v1.
        const bool matches = version == GroupVersion::v2
                                 ? line.substr(0, first) == "0" && controllers.empty()
                                 : listsController(controllers, "memory");
        if (matches) {
            return std::string(line.substr(second + 1));
        }
    }
    return std::nullopt;
}

// The group's folder under the mount that shows it best: the one whose own
// root holds the group most closely, else the first mount's top.
std::optional<MemoryGroup> groupUnder(const std::vector<Mount>& mounts, GroupVersion version,
                                      const fs::path& group, const fs::path& root) {
    std::optional<MemoryGroup> found;
    std::size_t closest = 0;
    for (const Mount& mount : mounts) {
        if (mount.version != version) {
            continue;
        }
        const fs::path point = under(root, mount.point);
        // With group "/a/b/c", a mount root of "/a/b" gives "c", and "/a/b/c" gives ".", the mount
        // point itself. A root of "/x" gives a path starting with "..", so that mount does not
        // show the group.
        const fs::path relative = group.lexically_relative(mount.root);
        const bool holds = !relative.empty() && *relative.begin() != "..";
        const std::size_t depth = std::distance(mount.root.begin(), mount.root.end());
        // A deeper root wins and a tie keeps the earlier mount. The fallback below leaves closest
        // at 0, so a later mount that holds the group still replaces it.
        if (holds && (!found || depth + 1 > closest)) {
            found = MemoryGroup{version, relative == "." ? point : point / relative, point};
            closest = depth + 1;
        } else if (!found) {
            found = MemoryGroup{version, point, point};
        }
    }
    return found;
}

struct LimitFiles {
    const char* limit;
    const char* usage;
    const char* dropped;  // the key in memory.stat
};

constexpr LimitFiles kV2Files{"memory.max", "memory.current", "inactive_file"};
// In v1 the key without "total_" leaves out the child groups.
constexpr LimitFiles kV1Files{"memory.limit_in_bytes", "memory.usage_in_bytes",
                              "total_inactive_file"};

// v2 writes no limit as "max"; v1 as the most pages its counter holds,
// just under 2^63 bytes.
constexpr std::uint64_t kNoLimit = std::uint64_t{1} << 62;

// What the limit of this one group leaves; nothing when it sets none.
std::optional<std::uint64_t> roomIn(const fs::path& folder, const LimitFiles& files) {
    const std::optional<std::string> limitText = readText(folder / files.limit);
    const std::optional<std::uint64_t> limit = limitText ? numberIn(*limitText) : std::nullopt;
    // An unreadable limit file, "max" and a number beyond 64 bits all end here as no limit.
    if (!limit || *limit >= kNoLimit) {
        return std::nullopt;
    }
    const std::uint64_t usage = numberIn(readText(folder / files.usage).value_or("")).value_or(0);
    const std::uint64_t dropped =
        statValue(readText(folder / "memory.stat").value_or(""), files.dropped).value_or(0);
    // Inactive file cache can be reclaimed, so it is not counted as held: limit 1000, usage 700
    // and dropped 200 leave 500. The files are read one after another and may disagree; both min
    // calls stop the unsigned subtractions from wrapping, so usage above the limit leaves 0.
    const std::uint64_t held = usage - std::min(usage, dropped);
    return *limit - std::min(*limit, held);
}

}  // namespace

std::string decodeMountPath(std::string_view field) {
    std::string path;
    for (std::size_t at = 0; at < field.size(); ++at) {
        // A backslash counts as an escape only with three octal digits after it; otherwise it is
        // copied as it is. "\040" becomes 0 * 64 + 4 * 8 + 0 = 32, a space.
        const bool octal = field[at] == '\\' && at + 3 < field.size() &&
                           std::all_of(field.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                                       field.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                                       [](char c) { return c >= '0' && c <= '7'; });
        if (octal) {
            path.push_back(static_cast<char>((field[at + 1] - '0') * 64 +
                                             (field[at + 2] - '0') * 8 + (field[at + 3] - '0')));
            at += 3;
        } else {
            path.push_back(field[at]);
        }
    }
    return path;
}

std::vector<MemoryGroup> memoryGroups(const fs::path& root) {
    const std::string cgroup = readText(under(root, "/proc/self/cgroup")).value_or("");
    std::vector<Mount> mounts =
        cgroupMounts(readText(under(root, "/proc/self/mountinfo")).value_or(""));
    const auto has = [&mounts](GroupVersion version) {
        return std::any_of(mounts.begin(), mounts.end(),
                           [version](const Mount& m) { return m.version == version; });
    };
    // Without a listed mount of a version, its customary place stands in, with root "/" so that
    // the group's whole path is appended. It matters only if the cgroup text names a group of that
    // version.
    if (!has(GroupVersion::v2)) {
        mounts.push_back({GroupVersion::v2, "/", "/sys/fs/cgroup"});
    }
    if (!has(GroupVersion::v1)) {
        mounts.push_back({GroupVersion::v1, "/", "/sys/fs/cgroup/memory"});
    }
    std::vector<MemoryGroup> groups;
    for (const GroupVersion version : {GroupVersion::v2, GroupVersion::v1}) {
        if (const auto path = groupPath(cgroup, version)) {
            if (auto group = groupUnder(mounts, version, *path, root)) {
                groups.push_back(std::move(*group));
            }
        }
    }
    return groups;
}

std::optional<std::uint64_t> groupRoom(const fs::path& root) {
    return groupRoom(memoryGroups(root));
}

// Empty when no group on the way up sets a limit, which differs from 0, a limit already used up.
std::optional<std::uint64_t> groupRoom(const std::vector<MemoryGroup>& groups) {
    std::optional<std::uint64_t> least;
    for (const MemoryGroup& group : groups) {
        const LimitFiles& files = group.version == GroupVersion::v2 ? kV2Files : kV1Files;
        // Up to the mount's top: a parent's limit binds every group below it.
        for (fs::path folder = group.folder;; folder = folder.parent_path()) {
            if (const auto room = roomIn(folder, files)) {
                least = std::min(least.value_or(*room), *room);
            }
            // The top folder is its own parent, so the second test ends the climb even if the
            // mount point is never met.
            if (folder == group.mountPoint || folder == folder.parent_path()) {
                break;
            }
        }
    }
    return least;
}

}  // namespace corvane
