#include "output/results_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "engine/swarm_state.h"
#include "output/number_format.h"
#include "output/system_formats.h"
#include "output/take_back.h"

namespace corvane {

namespace {

constexpr std::size_t kZoneWidth = 14;

// Builds one report line field by field; every field after the first
// starts in the next print zone, with at least one blank before it.
class ReportLine {
public:
    ReportLine& field(const std::string& text) {
        if (!line_.empty()) {
            line_.resize((line_.size() / kZoneWidth + 1) * kZoneWidth, ' ');
        }
        line_ += text;
        return *this;
    }
    void endInto(std::string& report) {
        report += line_;
        report += "\r\n";
        line_.clear();
    }

private:
    std::string line_;
};

std::string failureMessage(const std::string& fileName, int error, std::string_view note = {}) {
    return "The report could not be written to \"" + fileName + "\": " + std::strerror(error) +
           std::string(note) + ".";
}

// Writes all of data, counting in `written` what went in; the errno of the
// failure, or 0.
int writeAll(int fd, std::string_view data, std::size_t& written) {
    written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            return EIO;
        }
        written += static_cast<std::size_t>(n);
    }
    return 0;
}

// Opened without blocking, so that a named pipe without a reader cannot hang
// the window; once open, a slow reader must be waited for like a slow disk.
bool makeWritesBlock(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Flushes a regular file to the device so that a late failure (a full disk
// discovered at write-back) is still seen while the report can be taken back.
bool flush(int fd, bool regularFile) {
    if (!regularFile) {
        return true;
    }
    while (::fsync(fd) != 0) {
        if (errno == EINTR) {
            continue;
        }
        // Some file systems cannot sync; the data was still written.
        return errno == EINVAL || errno == ENOTSUP || errno == ENOSYS;
    }
    return true;
}

}  // namespace

std::string formatReport(const SwarmParams& params, const Swarm& swarm, int nIter,
                         const SystemFormats& formats) {
    const char separator = formats.decimalSeparator();
    const int best = swarm.gBest;
    const int dimension = swarm.dimension();

    std::string report;
    ReportLine line;
    line.field("Iter: " + std::to_string(nIter))
        .field(" Best val: " + formatGeneral(swarm.pBestVal(best), separator))
        .field(formats.dateTimeNow())
        .endInto(report);
    line.field("Neighd. size (0=global): " + std::to_string(params.gloLoc))
        .field(" Fnctn# " + std::to_string(params.funType))
        .field(" #Dims " + std::to_string(dimension))
        .endInto(report);
    // The personal best is the point whose value line 1 reports.
    for (int d = 1; d <= dimension; ++d) {
        line.field("Dim. " + std::to_string(d))
            .field("Pos. " + formatGeneral(swarm.pBest(best, d), separator))
            .endInto(report);
    }
    return report;
}

std::optional<std::string> appendReport(const SwarmParams& params, const Swarm& swarm, int nIter,
                                        const SystemFormats& formats) {
    // The time stamp is the moment of writing, so the clock is read only
    // once the file is open.
    return appendToFile(params.outFile,
                        [&] { return formatReport(params, swarm, nIter, formats); });
}

std::optional<std::string> appendToFile(const std::string& fileName,
                                        const std::function<std::string()>& text) {
    const int fd = ::open(fileName.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) {
        return failureMessage(fileName, errno);
    }
    if (!makeWritesBlock(fd)) {
        const int error = errno;
        ::close(fd);
        return failureMessage(fileName, error);
    }

    const std::string report = text();

    struct stat before {};
    const bool known = ::fstat(fd, &before) == 0;
    const bool regularFile = known && S_ISREG(before.st_mode);

    std::size_t written = 0;
    int error = writeAll(fd, report, written);
    if (error == 0 && !flush(fd, regularFile)) {
        error = errno;
    }
    if (error != 0) {
        // What went to a pipe or a device is gone; only a file can be mended.
        const TakeBack outcome =
            regularFile ? takeBack(fd, before.st_size, written) : TakeBack::nothingAdded;
        ::close(fd);
        return failureMessage(fileName, error, takeBackNote(outcome));
    }
    // No retry on EINTR: Linux has released the descriptor either way.
    if (::close(fd) != 0) {
        return failureMessage(fileName, errno);
    }
    return std::nullopt;
}

}  // namespace corvane
