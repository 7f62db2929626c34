#include <QApplication>

#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/batch_command.h"
#include "ui/batch_recording.h"
#include "ui/command_line.h"
#include "ui/display_watch.h"
#include "ui/frm_swarm.h"
#include "ui/program_identity.h"
#include "ui/standard_descriptors.h"
#include "ui/window_start.h"

namespace {

// Run before every library's constructor, some of which open files already.
void beforeAnything(int /*argc*/, char** /*argv*/, char** /*envp*/) {
    corvane::openStandardDescriptors();
}

[[gnu::used,
  gnu::section(".preinit_array")]] void (*const kBeforeAnything)(int, char**,
                                                                 char**) = beforeAnything;

}  // namespace

int main(int argc, char* argv[]) {
    // Read before QApplication exists, which needs a display.
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    auto command = corvane::readCommandLine(arguments, std::cout, std::cerr);
    if (const int* status = std::get_if<int>(&command)) {
        return *status;
    }
    const auto& line = *std::get_if<corvane::CommandLine>(&command);
    if (line.action == corvane::CommandLine::Action::batch) {
        // Recorded without a display.
        return corvane::runRecordedBatch(line, std::cout, std::cerr);
    }

    corvane::prepareForWindow();
    // Qt sees its own options only, never a value meant for a field.
    std::vector<char*> toolkitArguments{argv[0]};
    for (const std::string_view argument : line.toolkitArguments) {
        toolkitArguments.push_back(const_cast<char*>(argument.data()));  // NOLINT
    }
    toolkitArguments.push_back(nullptr);
    int toolkitCount = static_cast<int>(toolkitArguments.size()) - 1;
    auto watch = std::make_optional<corvane::DisplayWatch>(line.toolkitArguments);
    QApplication app(toolkitCount, toolkitArguments.data());
    watch.reset();
    corvane::identifyApplication();

    corvane::FrmSwarm window([] { QApplication::quit(); }, line.request);
    corvane::showWindow(window);
    if (line.landscape) {
        window.showLandscape();
    }
    return QApplication::exec();
}
