#include "ui/batch_recording.h"

#include <QGuiApplication>

#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "cli/batch_command.h"
#include "output/system_formats.h"
#include "ui/batch_landscape.h"
#include "ui/plot_recorder.h"
#include "ui/plot_widget.h"

namespace corvane {

RecordingFactory plotRecordings(const RecordRequest& request) {
    return [request](std::uint64_t run, std::uint64_t /*seed*/) -> RecordingStart {
        const std::optional<std::string> fileName = recordingFileFor(request, run);
        if (!fileName) {
            return {};
        }
        std::string failure;
        std::unique_ptr<PlotRecorder> recorder =
            PlotRecorder::start(*fileName, plotInnerSize(), request.scale, failure);
        if (!recorder) {
            return {nullptr, failure};
        }
        return {std::move(recorder), std::nullopt};
    };
}

RecordingFactory landscapeRecordings(const RecordRequest& request) {
    return [request](std::uint64_t run, std::uint64_t seed) -> RecordingStart {
        const std::optional<std::string> fileName = recordingFileFor(request, run);
        if (!fileName) {
            return {};
        }
        // The window's palette where no desktop chose one: the same file on
        // every machine with the same fonts.
        const BatchLandscape::Look look{QSize(request.width, request.height), seed,
                                        LocaleFormats().decimalSeparator(),
                                        QGuiApplication::palette()};
        std::string failure;
        std::unique_ptr<BatchLandscape> landscape = BatchLandscape::start(*fileName, look, failure);
        if (!landscape) {
            return {nullptr, failure};
        }
        GenerationWatcher* watcher = landscape.get();
        return {std::move(landscape), std::nullopt, watcher};
    };
}

int runRecordedBatch(const CommandLine& line, std::ostream& out, std::ostream& err) {
    if (!line.record) {
        return runBatchCommand(line, out, err);
    }
    if (line.record->view == RecordRequest::View::plot) {
        return runBatchCommand(line, out, err, plotRecordings(*line.record));
    }
    // Named on its command line, so neither QT_QPA_PLATFORM nor a desktop's
    // QT_QPA_PLATFORMTHEME reaches it, and no child process inherits it.
    std::array<std::string, 5> words{"corvane", "-platform", "offscreen", "-platformtheme",
                                     "offscreen"};
    std::array<char*, words.size() + 1> arguments{};
    for (std::size_t k = 0; k < words.size(); ++k) {
        arguments[k] = words[k].data();
    }
    int count = static_cast<int>(words.size());
    // Standard error carries the batch's own messages, as without Qt: the
    // toolkit's notes (a session without XDG_RUNTIME_DIR, say) are left out,
    // what stops it is still said.
    qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (type == QtCriticalMsg || type == QtFatalMsg) {
                std::fputs(qPrintable(qFormatLogMessage(type, context, message) + u'\n'), stderr);
            }
        });
    const QGuiApplication gui(count, arguments.data());
    const int status = runBatchCommand(line, out, err, landscapeRecordings(*line.record));
    qInstallMessageHandler(nullptr);
    return status;
}

}  // namespace corvane
