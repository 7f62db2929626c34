#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ui/command_line.h"
#include "ui/program_identity.h"

namespace corvane {
namespace {

TEST(CommandLine, AnswersVersionAndHelpAndLeavesEverythingElseToTheWindow) {
    const std::string version =
        programName().toStdString() + ' ' + programVersion().toStdString() + '\n';
    struct Row {
        std::vector<std::string_view> arguments;
        std::optional<int> status;
        std::string printedStart;
    };
    const Row rows[] = {
        {{"--version"}, 0, version},
        {{"--help"}, 0, "Usage: corvane [--help | --version]\n"},
        {{}, std::nullopt, ""},
        {{"--versions"}, std::nullopt, ""},
        {{"-h"}, std::nullopt, ""},
        {{"--version", "--help"}, std::nullopt, ""},
        // Qt's own options still reach QApplication.
        {{"-style=fusion"}, std::nullopt, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.arguments));
        std::ostringstream out;
        EXPECT_EQ(answerCommandLine(row.arguments, out), row.status);
        EXPECT_EQ(out.str().substr(0, row.printedStart.size()), row.printedStart);
        if (!row.status) {
            EXPECT_TRUE(out.str().empty());
        }
    }
}

TEST(CommandLine, HelpSaysWhereTheResultsGo) {
    std::ostringstream out;
    const std::vector<std::string_view> help{"--help"};
    ASSERT_EQ(answerCommandLine(help, out), 0);
    EXPECT_NE(out.str().find("working directory"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace corvane
