#pragma once

#include "cli/command_options.h"
#include "control/frame_sink.h"

namespace corvane {

// The batch's recordings of the plot, drawn without a display by the same
// PlotRecorder the window records with, at the window plot's size: run 1,
// or every run where the name holds "%d".
RecordingFactory plotRecordings(const RecordRequest& request);

}  // namespace corvane
