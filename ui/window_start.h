#pragma once

namespace corvane {

class FrmSwarm;

// What every start of the window does before its QApplication exists, in
// the program and in the benchmarks that measure it: the signals of a
// failing results file ignored.
void prepareForWindow();

// After the QApplication: shows the window with the focus where a user
// expects it.
void showWindow(FrmSwarm& window);

}  // namespace corvane
