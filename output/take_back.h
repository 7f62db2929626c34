#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

namespace corvane {

// What became of the part of a report that went into a regular file
// before its write failed.
enum class TakeBack {
    nothingAdded,  // no byte of the report went in
    takenBack,     // the file is as it was before the write
    othersWrote,   // the file changed beyond what the write added: left alone
    failed,        // the file refused the truncation: it ends in the part
};

// Takes back the `added` bytes that a failed append put after `sizeBefore`.
// Another program may append to the same file meanwhile, and truncating
// would delete its bytes too, so the file is truncated only while its size
// is exactly `sizeBefore` + `added`, the one state in which the bytes past
// `sizeBefore` can only be this write's.
TakeBack takeBack(int fd, off_t sizeBefore, std::size_t added);

// The words that complete the failure message, empty when nothing of the
// report stays in the file.
std::string_view takeBackNote(TakeBack outcome);

}  // namespace corvane
