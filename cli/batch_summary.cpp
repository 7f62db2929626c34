/*
 * Builds the text of a summary file as strings for the caller to write, a header and one line per
 * batch. Both walk kEntryFields in the same order, so their columns match; what follows the loop
 * has to be kept in step by hand.
 */
#include "cli/batch_summary.h"

#include "engine/benchmarks.h"

namespace corvane {

namespace {

// A text as one TSV field.
std::string field(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '\t':
                escaped += "\\t";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                escaped += "\\r";
                break;
            // Doubled so that a real tab, written \t, stays distinct from a backslash followed by
            // a t.
            case '\\':
                escaped += "\\\\";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

}  // namespace

std::string summaryHeader() {
    std::string header;
    for (const EntryField& entry : kEntryFields) {
        header += std::string(entry.option) + '\t';
    }
    return header + "function\tfirst_seed" + std::string(kSummaryColumns) + '\n';
}

std::string summaryLine(const RunRequest& request, std::uint64_t firstSeed,
                        const BatchSummary& summary) {
    std::string line;
    for (const EntryField& entry : kEntryFields) {
        const auto& given = request.fieldTexts[entryIndex(entry.id)];
        line += field(given.value_or(std::string(entry.defaultText))) + '\t';
    }
    const BenchmarkFunction* function =
        request.function ? findFunction(static_cast<std::int16_t>(*request.function)) : nullptr;
    // With no function given or found the name is empty, but its tab is still written so the later
    // columns keep their places.
    line += (function != nullptr ? std::string(function->name) : std::string()) + '\t' +
            std::to_string(firstSeed);
    appendSummaryColumns(line, summary);
    return line + '\n';
}

}  // namespace corvane
