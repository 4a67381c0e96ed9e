#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../support/ChildProcess.h"
#include "../support/TempFolder.h"

namespace varnox::testing {

using namespace std::chrono_literals;

// The text's lines, without their line ends.
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The last `count` lines of a board's --log without their times: bytes as "in ff" or
// "out 55", limit-switch events as "pls clear ch3".
inline std::vector<std::string> lastLoggedBytes(const std::filesystem::path& log,
                                                std::size_t count) {
    std::vector<std::string> bytes;
    std::istringstream lines(readFile(log));
    for (std::string line; std::getline(lines, line);) {
        bytes.push_back(line.substr(line.find(' ') + 1));  // past the time
    }
    bytes.erase(bytes.begin(), bytes.end() - std::min(count, bytes.size()));
    return bytes;
}

// A board serving COM `com` of `folder`, taking control commands on its standard input.
class ControlledBoard {
public:
    ControlledBoard(const TempFolder& folder, int com, const std::vector<std::string>& extra)
        : m_process(arguments(folder, com, extra), ChildProcess::Input::Pipe) {}

    // Whether it came up and serves.
    bool serving() {
        const auto line = m_process.readLine(10s);
        return line && line->rfind("ready ", 0) == 0;
    }
    // The one-line answer to a control command.
    std::string command(const std::string& line) {
        if (!m_process.writeInput(line + "\n", 5s)) return "(not taken)";
        return m_process.readLine(5s).value_or("(no answer)");
    }
    // The exit status after SIGTERM.
    std::optional<int> stop() {
        m_process.terminate();
        return m_process.finish(10s);
    }
    const std::string& err() const { return m_process.err(); }

private:
    static std::vector<std::string> arguments(const TempFolder& folder, int com,
                                              const std::vector<std::string>& extra) {
        std::vector<std::string> args{VARNOX_BOARD,           "--com",
                                      std::to_string(com),    "--folder",
                                      folder.path().string(), "--control"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    ChildProcess m_process;
};

// varnox-cli against a varnox-board on COM3 of a fresh program folder.
class CliEndToEnd : public ::testing::Test {
protected:
    TempFolder folder;
    std::unique_ptr<ChildProcess> board;
    std::string device;  // the board's pseudo-terminal

    void startBoard(std::vector<std::string> extra = {}) {
        std::vector<std::string> argv{VARNOX_BOARD, "--com", "3", "--folder",
                                      folder.path().string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        board = std::make_unique<ChildProcess>(argv);
        const auto ready = board->readLine(10s);
        ASSERT_TRUE(ready && ready->rfind("ready ", 0) == 0)
            << "the simulated board did not start: " << board->err();
        device = ready->substr(6);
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

}  // namespace varnox::testing
