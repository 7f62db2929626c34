#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Writes bytes as the whole of a file, for a save the user asked for. The
// bytes go into a new file beside it that then takes its place, so a
// failure leaves what was there; in a folder that takes no new file, an
// existing file is written in place. A target that is there but no regular
// file (a device, a FIFO, a socket, a folder) is refused and left as it is:
// a save never puts a file in the place of /dev/null, nor writes a picture
// into a device. Returns the reason when the file could not be written
// whole ("No space left on device", "Not a regular file but a FIFO"); a
// symbolic link is followed and stays a link, and one to nothing is
// refused.
std::optional<std::string> writeWholeFile(const std::string& fileName, std::string_view bytes);

}  // namespace corvane
