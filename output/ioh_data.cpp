/*
 * Writes batches of runs into a folder in the IOH layout: a meta-data file for each function and a
 * data file for each function and dimension. IohFolder::open() makes the folders, checks that the
 * meta-data already there fits these settings, and opens both files. The text for append() comes
 * from appendIohBlock(), which gives a run's records, and appendIohEntry(), which gives its
 * summary. append() then adds the blocks to one file and a section naming them to the other.
 */
#include "output/ioh_data.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <utility>

#include "engine/benchmarks.h"
#include "engine/swarm_state.h"
#include "output/batch_history.h"
#include "output/number_format.h"

namespace corvane {

namespace {

std::string functionId(const SwarmParams& params) { return std::to_string(params.funType); }

std::string dataFolderName(const SwarmParams& params) { return "data_f" + functionId(params); }

template <typename Number>
std::string text(Number value) {
    std::string written;
    appendRoundTrip(written, value);
    return written;
}

// The evaluation that found the generation's best: particles are scored in
// order, and the best of a generation that improved is the score of its
// best particle in it.
std::uint64_t evaluationOf(const HistoryEntry& entry, int popSize) {
    return evaluationsBy(entry.generation - 1, popSize) +
           static_cast<std::uint64_t>(entry.bestParticle);
}

void appendRecord(std::string& blocks, std::uint64_t evaluation, double best) {
    appendRoundTrip(blocks, evaluation);
    blocks += ' ';
    appendRoundTrip(blocks, best);
    blocks += '\n';
}

// Makes only the last part of the path, so its parent must exist; open() therefore makes the outer
// folder before the data folder. Empty on success, otherwise the system's reason.
std::optional<std::string> makeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) {
        // mkdir reports EEXIST for a plain file of that name too, so what is there is checked to
        // be a folder.
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0) {
            return std::string(std::strerror(errno));
        }
        if (!S_ISDIR(status.st_mode)) {
            return std::string(std::strerror(ENOTDIR));
        }
        return std::nullopt;
    }
    return std::string(std::strerror(errno));
}

std::string folderFailure(const std::string& folder, std::string_view reason) {
    return "cannot write the IOH folder '" + folder + "': " + std::string(reason);
}

// Why the meta-data already there cannot take this batch's section, if it
// cannot: every section must be Corvane's, and one of the same data file
// must have the same settings, or IOHanalyzer would merge unlike runs.
std::optional<std::string> refusal(const std::string& info, const std::string& settings,
                                   const std::string& dataName, bool dataThere) {
    // A section is three lines: the settings, a comment, and a record that starts with the data
    // file's name. Empty meta-data has no sections, which leaves only the check on the data file.
    std::istringstream lines(info);
    bool listed = false;
    for (std::string first, comment, record; std::getline(lines, first);) {
        std::getline(lines, comment);
        std::getline(lines, record);
        if (!first.starts_with(kIohSuite)) {
            return "it holds IOH data that Corvane did not write";
        }
        // The name runs to the first comma; the entries of the runs follow it. Sections of other
        // data files, such as another dimension's, may have other settings.
        if (record.substr(0, record.find(',')) == dataName) {
            listed = true;
            if (first != settings) {
                return "it holds runs of other settings for this function and dimension; give "
                       "each setting a folder of its own";
            }
        }
    }
    // New blocks would otherwise follow runs that no section describes.
    if (dataThere && !listed) {
        return "it holds " + dataName + " without its meta-data";
    }
    return std::nullopt;
}

}  // namespace

std::string iohInfoName(const SwarmParams& params) {
    return "IOHprofiler_f" + functionId(params) + "_i1.info";
}

// Relative to the IOH folder, as the meta-data's record gives it. The dimension is part of this
// name but not of iohInfoName(), so one meta-data file lists every dimension of a function, each
// with its own data file.
std::string iohDataName(const SwarmParams& params) {
    return dataFolderName(params) + "/IOHprofiler_f" + functionId(params) + "_DIM" +
           std::to_string(runDimension(params)) + "_i1.dat";
}

// refusal() compares this line character by character with those already in the folder. A change
// to its fields, their order or the way numbers are written makes open() refuse to add to data
// files written before the change.
std::string iohSettingsLine(const SwarmParams& params) {
    const BenchmarkFunction* function = findFunction(params.funType);
    const std::string name = function != nullptr ? std::string(function->name) : "";
    // No comma, quote or '=' within a value: the line is split on them.
    return std::string(kIohSuite) + ", funcId = " + functionId(params) + ", funcName = '" + name +
           "', DIM = " + std::to_string(runDimension(params)) +
           ", maximization = F, algId = 'PSO popsize " + text(params.popSize) + " inertia " +
           text(params.inertiaW) + " Max. Vel. " + text(params.maxV) + " Glo/Loc " +
           text(params.gloLoc) + "', popsize = " + text(params.popSize) +
           ", inertia = " + text(params.inertiaW) + ", maxVelocity = " + text(params.maxV) +
           ", neighbourhood = " + text(params.gloLoc) + ", maxPosition = " + text(params.maxP) +
           ", maxIterations = " + text(params.maxIter) + ", minError = " + text(params.minError);
}

// Writes a record for the first entry and for each strict improvement, then one for the last
// evaluation so that the run's full length shows. With 10 particles, bests 5, 5, 3 in generations
// 1 to 3, found by particles 4, 4 and 2, the records are "4 5", "22 3" and "30 3".
void appendIohBlock(std::string& blocks, int popSize, std::span<const HistoryEntry> entries) {
    blocks += kIohBlockHeader;
    std::uint64_t lastWritten = 0;
    for (std::size_t g = 0; g < entries.size(); ++g) {
        if (g == 0 || entries[g].bestValue < entries[g - 1].bestValue) {
            lastWritten = evaluationOf(entries[g], popSize);
            appendRecord(blocks, lastWritten, entries[g].bestValue);
        }
    }
    if (entries.empty()) {
        return;
    }
    const std::uint64_t last = evaluationsBy(entries.back().generation, popSize);
    // When the last particle of the last generation made the improvement, its record already
    // stands at this evaluation and is not repeated.
    if (last != lastWritten) {
        appendRecord(blocks, last, entries.back().bestValue);
    }
}

// Gives the run's evaluations and final best: 10 particles, 3 generations and a best of 0.5 add ",
// 1:30|0.5". The leading comma lets the entries of several runs follow the data file's name one
// after another, and it is where refusal() ends that name.
void appendIohEntry(std::string& entries, int popSize, std::span<const HistoryEntry> history) {
    if (history.empty()) {
        return;
    }
    entries += ", 1:";
    appendRoundTrip(entries, evaluationsBy(history.back().generation, popSize));
    entries += '|';
    appendRoundTrip(entries, history.back().bestValue);
}

IohFolder::IohFolder(TableFile info, TableFile data, std::string sectionStart)
    : info_(std::move(info)), data_(std::move(data)), sectionStart_(std::move(sectionStart)) {}

// Returns the folder ready for append(), or a message. The meta-data is checked before the data
// folder is made and the two files are opened, so a refused batch leaves those as they were.
std::variant<IohFolder, std::string> IohFolder::open(const std::string& folder,
                                                     const SwarmParams& params) {
    if (auto fault = makeFolder(folder)) {
        return folderFailure(folder, *fault);
    }
    const std::string infoPath = folder + "/" + iohInfoName(params);
    const std::string dataName = iohDataName(params);
    const std::string dataPath = folder + "/" + dataName;
    const std::string settings = iohSettingsLine(params);
    auto info = readSmallFile(infoPath);
    if (auto* reason = std::get_if<std::string>(&info)) {
        return folderFailure(folder, *reason);
    }
    struct stat dataStatus {};
    // An empty data file counts as absent: it holds no runs that would need a section.
    const bool dataThere = ::stat(dataPath.c_str(), &dataStatus) == 0 && dataStatus.st_size > 0;
    const auto& held = std::get<std::optional<std::string>>(info);
    if (auto why = refusal(held.value_or(""), settings, dataName, dataThere)) {
        return folderFailure(folder, *why);
    }
    if (auto fault = makeFolder(folder + "/" + dataFolderName(params))) {
        return folderFailure(folder, *fault);
    }
    auto data = TableFile::open(dataPath, "IOH data file", "");
    if (auto* message = std::get_if<std::string>(&data)) {
        return std::move(*message);
    }
    auto infoFile = TableFile::open(infoPath, "IOH meta-data file", "");
    if (auto* message = std::get_if<std::string>(&infoFile)) {
        return std::move(*message);
    }
    // The section up to its data file's name; append() adds the entries and ends the line.
    return IohFolder(std::move(std::get<TableFile>(infoFile)), std::move(std::get<TableFile>(data)),
                     settings + "\n%\n" + dataName);
}

// Each call adds one whole section. The data goes first, so a failure there leaves the meta-data
// untouched; if the meta-data fails, the blocks just added are withdrawn, as a data file no
// section names would make refusal() turn down the next batch.
std::optional<std::string> IohFolder::append(std::string_view blocks, std::string_view entries) {
    if (auto fault = data_.append(blocks)) {
        return fault;
    }
    if (auto fault = info_.append(sectionStart_ + std::string(entries) + "\n")) {
        data_.withdrawLast();
        return fault;
    }
    return std::nullopt;
}

// Both files are closed even when the first fails; if both do, the data file's failure is the one
// returned.
std::optional<std::string> IohFolder::close() {
    auto dataFault = data_.close();
    auto infoFault = info_.close();
    return dataFault ? dataFault : infoFault;
}

}  // namespace corvane
