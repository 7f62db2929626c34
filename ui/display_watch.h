#pragma once

#include <span>
#include <string_view>

#include <QtGlobal>

namespace corvane {

// Held while the QApplication is made, which opens the display: with none to
// open the toolkit would print its plugin messages and abort. Instead one
// line on standard error names the display and the reason and points to
// the batch, and the program exits with kExitFailed. The toolkit's messages
// meanwhile are held back and passed on once the display is open.
class DisplayWatch {
public:
    // The toolkit's own options, which may name the display.
    explicit DisplayWatch(std::span<const std::string_view> toolkitArguments);
    ~DisplayWatch();
    DisplayWatch(const DisplayWatch&) = delete;
    DisplayWatch& operator=(const DisplayWatch&) = delete;

private:
    QtMessageHandler previous_;
};

}  // namespace corvane
