#pragma once

#include <string_view>

namespace corvane {

// Whether the runtime takes text as its wait policy: active or passive in
// any case, blanks around it allowed. Anything else, the empty text too, it
// rejects with a warning and then spins as if nothing were set.
bool isWaitPolicy(std::string_view text);

// OpenMP's idle workers spin between a generation's parallel steps unless
// told to wait passively, and in the window, where the steps come 50 ms
// apart, spinning only takes the cores the display server and the painting
// need. The runtime reads its settings as it loads, before main() and even
// before the C library has set up the environment a constructor could
// change, so the program starts itself once more with the setting made:
// the same file with the arguments the process was started with, the
// dynamic loader's too when it was started through it, so that it keeps its
// name and its way of starting. A valid policy the user set is kept; where
// the program cannot start itself again it runs on as it is.
void restartWithPassiveWorkers();

}  // namespace corvane
