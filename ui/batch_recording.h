#pragma once

#include <iosfwd>

#include "cli/command_options.h"
#include "control/frame_sink.h"

namespace corvane {

// The batch's recordings, run 1 or every run where the name holds "%d".
// The plot is drawn without a display by the same PlotRecorder the window
// records with, at the window plot's size.
RecordingFactory plotRecordings(const RecordRequest& request);
// The landscape view as its window draws it, at the size asked for; its
// text needs Qt's fonts, and so a QGuiApplication.
RecordingFactory landscapeRecordings(const RecordRequest& request);

// `corvane --batch` with its recording, if any. For the landscape it makes
// the QGuiApplication on Qt's offscreen platform, which needs no display
// and draws with the fonts fontconfig gives, as the window's does.
int runRecordedBatch(const CommandLine& line, std::ostream& out, std::ostream& err);

}  // namespace corvane
