#pragma once

namespace corvane {

// OpenMP's idle workers spin between a generation's parallel steps unless
// told to wait passively, and in the window, where the steps come 50 ms
// apart, spinning only takes the cores the display server and the painting
// need. The runtime reads its settings as it loads, before main(), so the
// program starts itself once more with the setting made. A policy the user
// set is kept; where the program cannot start itself again it runs on as it
// is.
void restartWithPassiveWorkers(char* argv[]);

}  // namespace corvane
