// varnox-cli --trace decoded against varnox-board on a pseudo-terminal: the wire as decoded
// transactions on standard error, the answer on standard output as without it.
#include <gtest/gtest.h>

#include <regex>

#include "CliFixture.h"

namespace varnox::testing {
namespace {

TEST_F(CliEndToEnd, TraceDecodedPrintsReadsWritesAndModesAsTheyComplete) {
    startBoard({"--set", "W628=1500"});

    RunResult read = cli({"--port", "3", "--baud", "19200", "--trace", "decoded", "read", "W628"});
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, "1500\n");
    // Time in seconds with milliseconds, the kind, the decoded text, the bytes.
    const std::regex wordRead(
        R"(\n\d+\.\d{3}  memory read   W628 -> 1500 \(B628 -> 220, B629 -> 5\)  ->02 <-02 ->74 )"
        R"(<-DC ->02 <-02 ->75 <-05\n)");
    EXPECT_TRUE(std::regex_search(read.err, wordRead)) << read.err;
    EXPECT_NE(read.err.find("  mode select   mode 1 (memory read)  ->01 <-55\n"), std::string::npos)
        << read.err;
    EXPECT_NE(read.err.find("  port          port closed\n"), std::string::npos) << read.err;

    RunResult write =
        cli({"--port", "3", "--baud", "19200", "--trace=decoded", "write", "B34", "7"});
    EXPECT_EQ(write.status, 0) << write.err;
    EXPECT_NE(write.err.find("  memory write  B34 <- 7  ->00 <-00 ->22 <-22 ->07 <-07\n"),
              std::string::npos)
        << write.err;
    // Plain --trace keeps its line per byte.
    RunResult bytes = cli({"--port", "3", "--baud", "19200", "--trace", "read", "B34"});
    EXPECT_EQ(bytes.out, "7\n");
    EXPECT_NE(bytes.err.find(" <- 07\n"), std::string::npos) << bytes.err;
    EXPECT_EQ(bytes.err.find("memory read"), std::string::npos) << bytes.err;
}

}  // namespace
}  // namespace varnox::testing
