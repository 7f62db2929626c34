#pragma once

#include <cstddef>
#include <string_view>

namespace corvane {

// Writes all of data to fd through short writes and signals, counting in
// `written` what went in: the errno of the first write that fails (EIO for
// one that takes nothing), 0 when all went. A descriptor without blocking
// gives EAGAIN back for its caller to wait on.
int writeAll(int fd, std::string_view data, std::size_t& written);

}  // namespace corvane
