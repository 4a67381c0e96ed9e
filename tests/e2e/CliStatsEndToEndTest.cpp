// varnox-cli --stats: the link's counts on standard error when the command ends, over a real
// pseudo-terminal against varnox-board and its faults.
#include <map>

#include "CliFixture.h"

namespace varnox::testing {
namespace {

// The statistics block of standard error as caption -> value; empty when there is none.
std::map<std::string, std::string> statisticsIn(const std::string& err) {
    std::map<std::string, std::string> rows;
    const auto start = err.find("varnox-cli: link statistics\n");
    if (start == std::string::npos) return rows;
    std::istringstream lines(err.substr(start));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && line.rfind("  ", 0) == 0) {
        const auto colon = line.find(':');
        const auto value = line.find_first_not_of(' ', colon + 1);
        rows[line.substr(2, colon - 2)] = line.substr(value);
    }
    return rows;
}

TEST_F(CliEndToEnd, StatsCountAWrongEchoAndTheWritesRetry) {
    // Open's probe, attention, the write mode byte, then the address high byte comes back wrong.
    startBoard({"--wrong-echo", "4"});

    const RunResult write = cli({"--port", "3", "--baud", "9600", "--stats", "write", "B34", "7"});

    EXPECT_EQ(write.status, 0) << write.err;
    auto stats = statisticsIn(write.err);
    ASSERT_FALSE(stats.empty()) << write.err;
    EXPECT_EQ(stats["Wrong echoes"], "1") << write.err;
    EXPECT_NE(stats["Retries"], "0") << write.err;
    EXPECT_EQ(stats["Time-outs"], "0") << write.err;
    EXPECT_EQ(stats["Link"], "time-outs, wrong echoes or retries in the last minute");
    EXPECT_EQ(stats["Wire limit"].rfind("480 exchanges a second at 9600 baud, 8N1 (", 0), 0u)
        << stats["Wire limit"];
    EXPECT_EQ(stats["Last answer"].find("ago"), stats["Last answer"].size() - 3);
    EXPECT_EQ(stats.count("Exchange rate"), 0u) << "a rate of the last seconds out of one look";

    const RunResult plain = cli({"--port", "3", "read", "B34"});
    EXPECT_EQ(plain.out, "7\n");
    EXPECT_TRUE(statisticsIn(plain.err).empty()) << "statistics without --stats: " << plain.err;
}

TEST_F(CliEndToEnd, StatsCountTheTimeOutsOfASilentBoardAndTheBoxAnswer) {
    ControlledBoard silent(folder, 3, {});
    ASSERT_TRUE(silent.serving());
    ASSERT_EQ(silent.command("fault silent on"), "ok");

    // 1 s, a resynchronisation, 2 s, another, 2 s, then the box, answered Cancel.
    const RunResult read = cli({"--port", "3", "--stats", "read", "B34"});

    EXPECT_EQ(read.status, 1) << read.err;
    auto stats = statisticsIn(read.err);
    ASSERT_FALSE(stats.empty()) << read.err;
    EXPECT_EQ(stats["Time-outs"], "3");
    EXPECT_EQ(stats["Resynchronisations"], "2");
    EXPECT_EQ(stats["No-reply box answered"], "Retry 0, Cancel 1");
    EXPECT_EQ(stats["Bytes received"], "0");
    EXPECT_EQ(stats["Last answer"], "none yet");
    EXPECT_EQ(stats["Link"], "no answer from the board");
    // The command's own failure comes first, the statistics last.
    EXPECT_LT(read.err.find("varnox-cli: no link to the board"),
              read.err.find("varnox-cli: link statistics"));
    EXPECT_EQ(silent.stop(), 0) << silent.err();
}

TEST_F(CliEndToEnd, CtrlCEndsAWatchWithItsStatistics) {
    startBoard({"--set", "B34=9"});
    ChildProcess watch({VARNOX_CLI, "--folder", folder.path().string(), "--port", "3", "--stats",
                        "watch", "B34", "--interval", "20"});
    ASSERT_EQ(watch.readLine(10s), std::optional<std::string>("9")) << watch.err();
    ASSERT_EQ(watch.readLine(10s), std::optional<std::string>("9")) << watch.err();

    watch.signal(SIGINT);

    EXPECT_EQ(watch.finish(10s), 0) << watch.err();
    auto stats = statisticsIn(watch.err());
    ASSERT_FALSE(stats.empty()) << watch.err();
    EXPECT_EQ(stats["Link"], "answers flowing");
    EXPECT_GE(std::stoll(stats["Exchanges"]), 2 + 2 * 2) << "the probe, the mode select, two reads";
    EXPECT_EQ(stats["Bytes received"], stats["Exchanges"]);
    EXPECT_EQ(stats["Time-outs"], "0");
}

}  // namespace
}  // namespace varnox::testing
