/*
 * Undoes a failed append by cutting the file back to its former size, and words the outcome for
 * the failure message.
 */
#include "output/take_back.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace corvane {

TakeBack takeBack(int fd, off_t sizeBefore, std::size_t added) {
    if (added == 0) {
        return TakeBack::nothingAdded;
    }
    struct stat now {};
    if (::fstat(fd, &now) != 0) {
        return TakeBack::failed;
    }
    // With 100 bytes before and 40 added, only a size of 140 passes; 150 or 120 leaves the file
    // alone.
    if (now.st_size != sizeBefore + static_cast<off_t>(added)) {
        return TakeBack::othersWrote;
    }
    // A signal can interrupt the truncation, so EINTR is retried and other errors are final.
    while (::ftruncate(fd, sizeBefore) != 0) {
        if (errno != EINTR) {
            return TakeBack::failed;
        }
    }
    return TakeBack::takenBack;
}

std::string_view takeBackNote(TakeBack outcome) {
    switch (outcome) {
        case TakeBack::nothingAdded:
        case TakeBack::takenBack:
            return "";
        case TakeBack::othersWrote:
            return "; another program wrote to the file meanwhile, so the partial report was "
                   "left in it";
        case TakeBack::failed:
            return "; the file now ends in a partial report";
    }
    return "";
}

}  // namespace corvane
