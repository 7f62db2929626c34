#pragma once

namespace corvane {

// A results file can be a pipe whose reader has gone or meet a file-size
// limit, and by default the system then ends the program with SIGPIPE or
// SIGXFSZ. Ignored, the write fails with EPIPE or EFBIG instead, and the
// user gets the message with the window intact. Called once at start-up.
void ignoreWriteSignals();

}  // namespace corvane
