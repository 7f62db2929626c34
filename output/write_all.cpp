/*
 * Repeats write from the first byte not yet taken until none remain or an error ends the loop.
 */
#include "output/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace corvane {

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
        // Trying again after zero bytes could loop forever, and no errno explains it.
        if (n == 0) {
            return EIO;
        }
        written += static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace corvane
