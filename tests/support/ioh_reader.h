/*
 * Parses the .info meta-data files of a folder and the data files they name, gathering departures
 * from the expected layout as text rather than stopping at the first. Each .info file is taken
 * three lines at a time, and every such section is checked and filed under its data file, so
 * sections naming the same file share one set. The data files are read after all sections are in,
 * since their blocks are paired with the runs by position. One fault list is passed by reference
 * through the helpers, and reading goes on after a fault wherever it can.
 */
#pragma once

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace corvane {

// A reader of IOHprofiler data as IOHanalyzer's data-format documentation
// lays it out, written from that text and not from Corvane's writer, so the
// tests check the files against what the analysis tools expect.

struct IohRecord {
    std::uint64_t evaluation = 0;
    double best = 0.0;
};

// One item of a record line: "1:500|0.25" gives instance 1, 500 evaluations and best 0.25.
struct IohRunEntry {
    int instance = 0;
    std::uint64_t evaluations = 0;
    double best = 0.0;
};

// The runs of one data file: the meta-data's entries of all sections that
// name it, in order, and its blocks.
struct IohDataSet {
    // Kept verbatim, because later sections for the same data file are compared with it character
    // by character.
    std::string settingsLine;
    std::map<std::string, std::string> settings;  // quotes taken off
    std::string dataFile;                         // as the meta-data names it
    std::vector<IohRunEntry> runs;
    // blocks[r] belongs to runs[r]. The sizes can differ in faulty data, and then no block of the
    // set is checked.
    std::vector<std::vector<IohRecord>> blocks;
};

struct IohReading {
    std::vector<IohDataSet> sets;
    std::vector<std::string> faults;  // every departure from the documentation
};

namespace ioh_reading {

// Takes off spaces but not tabs or carriage returns. Empty or all-space text returns early, as
// substr would throw on npos.
inline std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    return first == std::string_view::npos ? std::string()
                                           : std::string(text.substr(first, last - first + 1));
}

// "name = value" pairs separated by commas outside quotes.
inline std::map<std::string, std::string> pairsOf(const std::string& line,
                                                  std::vector<std::string>& faults) {
    std::map<std::string, std::string> pairs;
    // Starting with one empty part means that an empty line, like a trailing comma, ends up as a
    // fault below.
    std::vector<std::string> parts(1);
    // The quote character now open, or 0 outside quotes. The other kind is plain text meanwhile,
    // so "it's, so" in double quotes stays one part.
    char quote = 0;
    for (const char c : line) {
        if (quote == 0 && c == ',') {
            parts.emplace_back();
            continue;
        }
        if (c == '\'' || c == '"') {
            if (quote == 0) {
                quote = c;
            } else if (quote == c) {
                quote = 0;
            }
        }
        parts.back() += c;
    }
    for (const std::string& part : parts) {
        const auto equals = part.find('=');
        if (equals == std::string::npos) {
            faults.push_back("no name = value: '" + part + "'");
            continue;
        }
        std::string value = trimmed(std::string_view(part).substr(equals + 1));
        // Trimming came first, so spaces inside the quotes survive. The size test keeps a lone
        // quote character from counting as both ends.
        if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        // A name given twice keeps its last value.
        pairs[trimmed(std::string_view(part).substr(0, equals))] = value;
    }
    return pairs;
}

// Succeeds when the whole text is one number: from_chars skips no leading space and takes no plus
// sign, and the end test refuses "12x".
template <typename Number>
bool readNumber(std::string_view text, Number& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

inline std::vector<IohRunEntry> entriesOf(std::string_view record, std::string& dataFile,
                                          std::vector<std::string>& faults) {
    std::vector<IohRunEntry> entries;
    std::vector<std::string> parts;
    std::istringstream in{std::string(record)};
    for (std::string part; std::getline(in, part, ',');) {
        parts.emplace_back(trimmed(part));
    }
    // getline yields nothing for an empty line, so parts can be empty here, and front() below
    // needs at least one.
    if (parts.empty()) {
        faults.emplace_back("an empty record line");
        return entries;
    }
    dataFile = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const auto colon = parts[i].find(':');
        const auto bar = parts[i].find('|');
        IohRunEntry entry;
        const std::string_view part = parts[i];
        // The order matters: the position tests come first so that substr never sees npos and the
        // length cannot wrap below zero. In "1:500|0.25" the colon is at 1 and the bar at 5, so
        // the middle has 5 - 1 - 1 = 3 characters.
        if (colon == std::string::npos || bar == std::string::npos || bar < colon ||
            !readNumber(part.substr(0, colon), entry.instance) ||
            !readNumber(part.substr(colon + 1, bar - colon - 1), entry.evaluations) ||
            !readNumber(part.substr(bar + 1), entry.best)) {
            faults.push_back("not instance:evaluations|best: '" + parts[i] + "'");
            continue;
        }
        entries.push_back(entry);
    }
    return entries;
}

inline constexpr std::string_view kHeader = "\"function evaluation\" \"best-so-far f(x)\"";

inline std::vector<std::vector<IohRecord>> blocksOf(const std::filesystem::path& path,
                                                    std::vector<std::string>& faults) {
    std::vector<std::vector<IohRecord>> blocks;
    std::ifstream in(path);
    if (!in) {
        faults.push_back("no data file " + path.string());
        return blocks;
    }
    for (std::string line; std::getline(in, line);) {
        // The prefix alone opens a block, so a header with other columns costs one fault and its
        // records still have a block to go to.
        if (line.starts_with("\"function evaluation\"")) {
            if (line != kHeader) {
                faults.push_back("another header: " + line);
            }
            blocks.emplace_back();
            continue;
        }
        const auto space = line.find(' ');
        IohRecord record;
        // Testing for an empty list first also protects blocks.back() below. A third column is
        // refused, since all after the first space must be one number.
        if (blocks.empty() || space == std::string::npos ||
            !readNumber(std::string_view(line).substr(0, space), record.evaluation) ||
            !readNumber(std::string_view(line).substr(space + 1), record.best)) {
            faults.push_back("not a record under a header: '" + line + "'");
            continue;
        }
        blocks.back().push_back(record);
    }
    return blocks;
}

// A block records a run that improved at each of its lines but the last,
// which is the run's last evaluation.
inline void checkBlock(const std::vector<IohRecord>& block, const IohRunEntry& entry,
                       const std::string& where, std::vector<std::string>& faults) {
    if (block.empty()) {
        faults.push_back(where + ": an empty block");
        return;
    }
    for (std::size_t i = 1; i < block.size(); ++i) {
        if (block[i].evaluation <= block[i - 1].evaluation) {
            faults.push_back(where + ": evaluations do not grow at line " + std::to_string(i));
        }
        const bool last = i + 1 == block.size();
        if (block[i].best > block[i - 1].best || (!last && block[i].best == block[i - 1].best)) {
            faults.push_back(where + ": best-so-far does not improve at line " + std::to_string(i));
        }
    }
    // The doubles are compared exactly, so both files must write the final best with digits that
    // read back to the same value.
    if (block.back().evaluation != entry.evaluations || block.back().best != entry.best) {
        faults.push_back(where + ": the block does not end with the run's last evaluation");
    }
}

// One three-line section of a meta-data file, checked and filed under its
// data file.
inline void readInfoSection(const std::string& name, const std::string& first,
                            const std::string& comment, const std::string& record,
                            IohReading& reading, std::map<std::string, std::size_t>& byFile) {
    auto settings = pairsOf(first, reading.faults);
    // Must run before the lookups with [] below, which insert an empty value for a missing name
    // and would hide its absence.
    for (const char* mandatory : {"funcId", "DIM", "algId"}) {
        if (!settings.contains(mandatory)) {
            reading.faults.push_back(name + ": no " + mandatory);
        }
    }
    if (name != "IOHprofiler_f" + settings["funcId"] + "_i1.info") {
        reading.faults.push_back(name + ": the name does not match funcId");
    }
    if (!comment.starts_with('%')) {
        reading.faults.push_back(name + ": the second line is not a comment");
    }
    std::string dataFile;
    auto entries = entriesOf(record, dataFile, reading.faults);
    // With funcId 3 and DIM 10 this builds data_f3/IOHprofiler_f3_DIM10_i1.dat.
    std::string expectedData = "data_f";
    expectedData.append(settings["funcId"]).append("/IOHprofiler_f").append(settings["funcId"]);
    expectedData.append("_DIM").append(settings["DIM"]).append("_i1.dat");
    if (dataFile != expectedData) {
        reading.faults.push_back(name + ": data file " + dataFile);
    }
    // Maps a new data file to the index its set is about to get; a known one keeps its old index.
    // Indices stay valid when the vector of sets grows, as pointers would not.
    auto [at, fresh] = byFile.try_emplace(dataFile, reading.sets.size());
    if (fresh) {
        reading.sets.push_back({first, settings, dataFile, {}, {}});
    } else if (reading.sets[at->second].settingsLine != first) {
        reading.faults.push_back(name + ": unlike settings for " + dataFile);
    }
    auto& runs = reading.sets[at->second].runs;
    runs.insert(runs.end(), entries.begin(), entries.end());
}

}  // namespace ioh_reading

inline IohReading readIohFolder(const std::filesystem::path& folder) {
    using namespace ioh_reading;
    IohReading reading;
    std::map<std::string, std::size_t> byFile;
    // The iteration order is unspecified, so the order of the sets is too. A folder that cannot be
    // opened throws.
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        const std::string name = item.path().filename().string();
        if (item.path().extension() != ".info") {
            continue;
        }
        std::ifstream in(item.path());
        for (std::string first, comment, record; std::getline(in, first);) {
            // A read fails here at the end of the file, so a short section is the last one and the
            // loop can stop.
            if (!std::getline(in, comment) || !std::getline(in, record)) {
                reading.faults.push_back(name + ": a section of fewer than three lines");
                break;
            }
            readInfoSection(name, first, comment, record, reading, byFile);
        }
    }
    for (IohDataSet& set : reading.sets) {
        set.blocks = blocksOf(folder / set.dataFile, reading.faults);
        // With unequal counts there is no telling which block belongs to which run, and indexing
        // could pass the end, so the set's blocks go unchecked.
        if (set.blocks.size() != set.runs.size()) {
            reading.faults.push_back(set.dataFile + ": " + std::to_string(set.blocks.size()) +
                                     " blocks for " + std::to_string(set.runs.size()) +
                                     " meta-data entries");
            continue;
        }
        for (std::size_t r = 0; r < set.runs.size(); ++r) {
            checkBlock(set.blocks[r], set.runs[r], set.dataFile + " run " + std::to_string(r + 1),
                       reading.faults);
        }
    }
    return reading;
}

}  // namespace corvane
