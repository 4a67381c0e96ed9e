// varnox-cli against varnox-board over a real pseudo-terminal, through the real serial port.
#include <gtest/gtest.h>

#include "../support/ChildProcess.h"
#include "../support/TempFolder.h"

namespace varnox::testing {
namespace {

using namespace std::chrono_literals;

class CliEndToEnd : public ::testing::Test {
protected:
    TempFolder folder;
    std::unique_ptr<ChildProcess> board;

    void startBoard(std::vector<std::string> extra = {}) {
        std::vector<std::string> argv{VARNOX_BOARD, "--com", "3", "--folder",
                                      folder.path().string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        board = std::make_unique<ChildProcess>(argv);
        const auto ready = board->readLine(10s);
        ASSERT_TRUE(ready && ready->rfind("ready ", 0) == 0)
            << "the simulated board did not start: " << board->err();
    }

    RunResult cli(std::vector<std::string> args) {
        args.insert(args.begin(), {VARNOX_CLI, "--folder", folder.path().string()});
        return runProgram(args);
    }

    void TearDown() override {
        if (board) {
            board->terminate();
            EXPECT_EQ(board->finish(10s), 0) << board->err();
        }
    }
};

TEST_F(CliEndToEnd, ReadsWritesAndWatchesTheBoard) {
    startBoard({"--set", "W628=1234", "--set", "B34=200"});

    RunResult read = cli({"--port", "3", "read", "W628", "B34", "F18"});
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, "1234\n200\n0\n");

    RunResult write = cli({"--port", "3", "write", "D1100", "123456789"});
    EXPECT_EQ(write.status, 0) << write.err;
    RunResult watch =
        cli({"--port", "3", "watch", "D1100", "B34", "--count", "3", "--interval", "0"});
    EXPECT_EQ(watch.status, 0) << watch.err;
    EXPECT_EQ(watch.out, "123456789 200\n123456789 200\n123456789 200\n");
}

TEST_F(CliEndToEnd, UsesTheSettingsFileOfItsProgramFolderAndTracesTheWire) {
    startBoard({"--set", "B34=7"});
    writeFile(folder.path() / "Support" / "RSPort.cfg", "3, 19200 \r\n");

    RunResult read = cli({"--trace", "read", "B34"});

    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, "7\n");
    EXPECT_NE(read.err.find(" -> ff\n"), std::string::npos) << read.err;
    EXPECT_NE(read.err.find(" <- 55\n"), std::string::npos) << read.err;
    EXPECT_NE(read.err.find(" <- 07\n"), std::string::npos) << read.err;
}

TEST_F(CliEndToEnd, RefusedEntryShowsTheEntryBoxAndWritesNothing) {
    startBoard({"--set", "B34=7"});

    RunResult write = cli({"--port", "3", "write", "B34", "-1"});

    EXPECT_EQ(write.status, 2);
    EXPECT_EQ(write.err, "ENTRY ALERT: Error:\nOnly Numerical Data Allowed.\n");
    EXPECT_EQ(cli({"--port", "3", "read", "B34"}).out, "7\n");
}

TEST_F(CliEndToEnd, MissingPortIsALinkFailureWithTheOpenBox) {
    RunResult read = cli({"--device", (folder.path() / "no-such-tty").string(), "read", "B1"});

    EXPECT_EQ(read.status, 1);
    EXPECT_NE(read.err.find("Comm Port Error: Error Number = 8002\n"), std::string::npos)
        << read.err;
}

TEST_F(CliEndToEnd, BadArgumentsAndAddressesAreRefused) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"read"},
             {"frobnicate", "B1"},
             {"read", "B70000"},
             {"--baud", "4800", "read", "B1"},
             {"write", "B1"},
             {"--port", "1", "--device", "/dev/null", "read", "B1"}}) {
        RunResult result = cli(args);
        EXPECT_EQ(result.status, 2) << args.front();
        EXPECT_NE(result.err.find("varnox-cli: "), std::string::npos);
    }
}

}  // namespace
}  // namespace varnox::testing
