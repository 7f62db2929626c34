#pragma once

namespace corvane {

// Standard input, output or error closed when the program starts would be
// taken by the first file or connection it opens, and whatever is meant for
// them would go there: Qt's warnings into the display connection, a batch's
// lines into the results file. Each one closed is opened on /dev/null
// against its direction (input for writing, the outputs for reading), as the
// C library does for set-user-ID programs, so that using it still fails as
// on a closed descriptor and a command's output still sees that it cannot
// be written. Called before anything else opens a file.
void openStandardDescriptors();

}  // namespace corvane
