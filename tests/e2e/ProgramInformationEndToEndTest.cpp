// --help and --version of the three programs, GNU style: the answer on standard output, exit
// status 0, nothing else done (no display, no board, no settings file needed).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../support/ChildProcess.h"
#include "../support/TempFolder.h"
#include "core/Version.h"

namespace varnox::testing {
namespace {

struct Program {
    const char* name;
    const char* path;
};

const Program programs[] = {
    {"varnox", VARNOX_PROGRAM},
    {"varnox-cli", VARNOX_CLI},
    {"varnox-board", VARNOX_BOARD},
};

RunResult runWithoutDisplay(const char* path, const char* option) {
    return runProgram({"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u",
                       "QT_QPA_PLATFORM", path, option});
}

TEST(ProgramInformation, HelpAndVersionAnswerOnStandardOutputAndEndWell) {
    for (const auto& [name, path] : programs) {
        const RunResult help = runWithoutDisplay(path, "--help");
        EXPECT_EQ(help.status, 0) << name << ": " << help.err;
        EXPECT_TRUE(help.out.starts_with(std::string("usage: ") + name + " ")) << help.out;
        EXPECT_NE(help.out.find(std::string(name) + " --help | --version"), std::string::npos)
            << help.out;
        EXPECT_EQ(help.err, "") << name;

        const RunResult version = runWithoutDisplay(path, "--version");
        EXPECT_EQ(version.status, 0) << name << ": " << version.err;
        EXPECT_TRUE(version.out.starts_with(std::string(name) + " (VARNOX) " +
                                            core::versionNumber() + "\nLicense GPLv3+"))
            << version.out;
        EXPECT_EQ(version.err, "") << name;
    }
}

// Nothing else happens: no settings file beside the executables is written, and a command
// given with the option is not carried out.
TEST(ProgramInformation, AnOptionAnsweredDoesNothingElse) {
    TempFolder folder;
    const RunResult cli = runProgram(
        {VARNOX_CLI, "--folder", folder.path().string(), "--port", "3", "read", "B34", "--help"});
    EXPECT_EQ(cli.status, 0) << cli.err;
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Support"));
}

}  // namespace
}  // namespace varnox::testing
