/*
 * Drives TableFile against real files in a scratch directory and compares the bytes left on disk
 * after opening, appending, closing and withdrawing. Opening yields either a usable file or a
 * message, while append and close return an empty optional on success. Each test makes its own
 * directory, so the byte-for-byte comparisons start from a known state.
 */
#include "output/table_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_dir.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHeader = "a,b\n";

TableFile opened(const fs::path& path) {
    auto file = TableFile::open(path.string(), "history file", kHeader);
    // The message is read only if the check fails, when the variant holds the string; the std::get
    // below then throws and ends the test.
    EXPECT_TRUE(std::holds_alternative<TableFile>(file)) << std::get<std::string>(file);
    return std::move(std::get<TableFile>(file));
}

TEST(TableFile, ANewFileGetsTheHeaderAndALaterBatchAddsOnlyLines) {
    const ScratchDir scratch("table-");
    const fs::path path = scratch.path() / "history.csv";
    {
        TableFile file = opened(path);
        EXPECT_TRUE(file.wasNew());
        EXPECT_EQ(readFile(path), "a,b\n");
        ASSERT_EQ(file.append("1,2\n"), std::nullopt);
        ASSERT_EQ(file.close(), std::nullopt);
    }
    TableFile again = opened(path);
    EXPECT_FALSE(again.wasNew());
    ASSERT_EQ(again.append("3,4\n"), std::nullopt);
    // The file is still open here, so the appended line must have reached it without a close.
    EXPECT_EQ(readFile(path), "a,b\n1,2\n3,4\n");
}

TEST(TableFile, ALineCutShortByAKilledWriterIsEndedFirst) {
    const ScratchDir scratch("table-");
    const fs::path path = scratch.path() / "history.csv";
    // The temporary stream is destroyed at the end of this statement, which flushes the unfinished
    // line before the table opens.
    std::ofstream(path) << "a,b\n1,";
    TableFile file = opened(path);
    ASSERT_EQ(file.append("3,4\n"), std::nullopt);
    EXPECT_EQ(readFile(path), "a,b\n1,\n3,4\n");
}

TEST(TableFile, AFileThatCannotBeUsedIsNamedWithTheReason) {
    const ScratchDir scratch("table-");
    const fs::path other = scratch.path() / "psoutfil.txt";
    std::ofstream(other) << "Popu. Size 40\r\n";
    struct Case {
        fs::path path;
        std::string reason;
    };
    const Case cases[] = {
        {scratch.path() / "missing" / "h.csv", "No such file or directory"},
        {scratch.path(), "Is a directory"},
        {other, "it holds something else: its first line is not 'a,b'"},
    };
    for (const Case& c : cases) {
        const auto file = TableFile::open(c.path.string(), "history file", kHeader);
        ASSERT_TRUE(std::holds_alternative<std::string>(file)) << c.path;
        EXPECT_EQ(std::get<std::string>(file),
                  "cannot write the history file '" + c.path.string() + "': " + c.reason);
    }
    // Refusing a file must not add a header or a line to it.
    EXPECT_EQ(readFile(other), "Popu. Size 40\r\n");
}

TEST(TableFile, AnAppendThatFailsOrIsWithdrawnLeavesTheFileAsItWas) {
    const ScratchDir scratch("table-");
    const fs::path path = scratch.path() / "history.csv";
    TableFile file = opened(path);
    ASSERT_EQ(file.append("1,2\n"), std::nullopt);
    {
        // Room for a few bytes more than there are: the write stops part way.
        const FileSizeLimit limit(10);
        ASSERT_TRUE(limit.active());
        // The file holds 8 bytes, so the limit of 10 admits 2 of these 12, and those 2 must be
        // taken back.
        const auto fault = file.append("3,4\n5,6\n7,8\n");
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(*fault, "cannot write the history file '" + path.string() + "': File too large");
        EXPECT_EQ(readFile(path), "a,b\n1,2\n");
    }
    ASSERT_EQ(file.append("3,4\n"), std::nullopt);
    // Takes back just the latest batch: "1,2" came from an earlier append and stays.
    file.withdrawLast();
    EXPECT_EQ(readFile(path), "a,b\n1,2\n");
}

}  // namespace
}  // namespace corvane
