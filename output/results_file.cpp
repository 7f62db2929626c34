#include "output/results_file.h"

#include <utility>
#include <variant>

#include "engine/swarm_state.h"
#include "output/number_format.h"
#include "output/system_formats.h"

namespace corvane {

namespace {

constexpr std::size_t kZoneWidth = 14;

// Builds one report line field by field; every field after the first
// starts in the next print zone, with at least one blank before it.
class ReportLine {
public:
    ReportLine& field(const std::string& text) {
        if (!line_.empty()) {
            line_.resize((line_.size() / kZoneWidth + 1) * kZoneWidth, ' ');
        }
        line_ += text;
        return *this;
    }
    void endInto(std::string& report) {
        report += line_;
        report += "\r\n";
        line_.clear();
    }

private:
    std::string line_;
};

}  // namespace

std::string formatReport(const SwarmParams& params, const Swarm& swarm, int nIter,
                         const SystemFormats& formats) {
    const char separator = formats.decimalSeparator();
    const int best = swarm.gBest;
    const int dimension = swarm.dimension();

    std::string report;
    ReportLine line;
    line.field("Iter: " + std::to_string(nIter))
        .field(" Best val: " + formatGeneral(swarm.pBestVal(best), separator))
        .field(formats.dateTimeNow())
        .endInto(report);
    line.field("Neighd. size (0=global): " + std::to_string(params.gloLoc))
        .field(" Fnctn# " + std::to_string(params.funType))
        .field(" #Dims " + std::to_string(dimension))
        .endInto(report);
    // The personal best is the point whose value line 1 reports.
    for (int d = 1; d <= dimension; ++d) {
        line.field("Dim. " + std::to_string(d))
            .field("Pos. " + formatGeneral(swarm.pBest(best, d), separator))
            .endInto(report);
    }
    return report;
}

std::optional<std::string> appendReport(const SwarmParams& params, const Swarm& swarm, int nIter,
                                        const SystemFormats& formats) {
    // The time stamp is the moment of writing, so the clock is read only
    // once the file is open.
    return appendToFile(params.outFile,
                        [&] { return formatReport(params, swarm, nIter, formats); });
}

std::optional<std::string> appendToFile(const std::string& fileName,
                                        const std::function<std::string()>& text,
                                        const ReaderWait& wait) {
    auto opened = ReportAppend::open(fileName, text);
    if (auto* message = std::get_if<std::string>(&opened)) {
        return std::move(*message);
    }
    auto& append = std::get<ReportAppend>(opened);
    append.writeAtOnce();
    return append.finish(wait);
}

}  // namespace corvane
