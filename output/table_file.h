#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace corvane {

// A file of machine-read lines (a batch's history, its summaries, IOH
// data) that a batch adds to and never rewrites. Every append goes in
// whole or, where the system lets it, not at all: a failed one is cut back
// out, so a reader never meets half a line of it. Held open from the first
// append to the last.
class TableFile {
public:
    // Opens path for appending, creating it if need be; `what` names it in
    // messages ("history file"). A file that is new or empty gets header
    // at once; one that holds something else than a header-led table of
    // this kind (its first line is not header) is refused, and a last line
    // a killed writer cut short is ended before the next lines. The message,
    // naming the file and the reason, when it cannot be opened or used.
    static std::variant<TableFile, std::string> open(const std::string& path, std::string_view what,
                                                     std::string_view header);

    TableFile(TableFile&& other) noexcept;
    TableFile& operator=(TableFile&& other) noexcept;
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;
    ~TableFile();

    // Whether the file held nothing before it was opened.
    bool wasNew() const { return wasNew_; }
    const std::string& path() const { return path_; }

    // The message when the bytes did not go in whole.
    std::optional<std::string> append(std::string_view bytes);
    // Cuts the last append back out, when a write that belongs with it (an
    // IOH block's meta-data) failed; nothing when another program wrote
    // since.
    void withdrawLast();
    // Flushes to the disk and closes; the message when the system reports
    // a failure only then.
    std::optional<std::string> close();

    // "cannot write the <what> '<path>': <reason>"
    std::string failure(std::string_view reason) const;

private:
    TableFile(int fd, std::string path, std::string_view what);

    int fd_ = -1;
    std::string path_;
    std::string what_;
    bool wasNew_ = false;
    off_t lastSizeBefore_ = 0;
    std::size_t lastAdded_ = 0;
};

// The whole of a small regular file, or nothing when it is not there; the
// reason when it is there and cannot be read.
std::variant<std::optional<std::string>, std::string> readSmallFile(const std::string& path);

}  // namespace corvane
