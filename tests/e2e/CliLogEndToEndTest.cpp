// varnox-cli log against varnox-board over a pseudo-terminal: the header, a line per pass,
// failed reads, Ctrl-C, and a logger killed mid-run.
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <csignal>
#include <regex>

#include "CliFixture.h"
#include "core/SetupFile.h"
#include "core/Version.h"

namespace varnox::testing {
namespace {

// The sample lines: those after the column header.
std::vector<std::string> sampleLines(const std::string& text) {
    std::vector<std::string> lines = linesOf(text);
    const auto header = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("time,", 0) == 0;
    });
    return header == lines.end() ? std::vector<std::string>{}
                                 : std::vector<std::string>(header + 1, lines.end());
}

// An RFC 3339 UTC time to the millisecond, then the fields.
bool isSample(const std::string& line, const std::string& fields) {
    static const std::regex time(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    return line.size() > 24 && std::regex_match(line.substr(0, 24), time) &&
           line.substr(24) == fields;
}

// Reads the logger's lines until a sample with `fields` comes; false at the deadline.
bool awaitSample(ChildProcess& log, const std::string& fields, std::chrono::seconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto line = log.readLine(std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()));
        if (!line) return false;
        if (isSample(*line, fields)) return true;
    }
    return false;
}

// Waits, woken by each change in the file's folder, until the file holds `count` whole lines
// (and more); false at the deadline.
bool awaitLines(const std::filesystem::path& file, std::size_t count,
                std::chrono::milliseconds timeout) {
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0) return false;
    ::inotify_add_watch(watch, file.parent_path().c_str(), IN_MODIFY | IN_CREATE);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool enough = false;
    while (!enough) {
        const std::string text = std::filesystem::exists(file) ? readFile(file) : "";
        enough = std::count(text.begin(), text.end(), '\n') >= std::ptrdiff_t(count);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (enough || left.count() <= 0) break;
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, int(left.count())) > 0) {
            char events[4096];
            [[maybe_unused]] const auto got = ::read(watch, events, sizeof events);
        }
    }
    ::close(watch);
    return enough;
}

TEST_F(CliEndToEnd, LogWritesASelfDescribingHeaderThenALinePerPass) {
    startBoard(
        {"--set", "W580=600", "--set", "B1005=31", "--set", "D1100=5000", "--set", "D1104=7"});
    const auto setup = folder.path() / "line 3.sdt";
    std::string error;
    ASSERT_TRUE(core::SetupFile::write(setup, core::defaultSetupRecord(), error)) << error;

    RunResult log = cli({"--port", "3", "log", "cpm", "pmt-average", "good-rate", "d1104",
                         "--interval", "0.2", "--duration", "1", "--setup", setup.string()});

    ASSERT_EQ(log.status, 0) << log.err;
    const std::vector<std::string> lines = linesOf(log.out);
    ASSERT_GE(lines.size(), 6u) << log.out;
    EXPECT_EQ(lines[0].rfind("# varnox-cli " + core::versionNumber() + " log, started ", 0), 0u)
        << lines[0];
    EXPECT_NE(lines[0].find(", a sample every 0.2 s"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "# port: 3 (" + device + "), 9600,n,8,1");
    EXPECT_EQ(lines[2].rfind("# board: ident ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "# set-up file: " + setup.string() + " (" +
                            core::defaultSetupRecord().VersionTag + ")");
    EXPECT_EQ(lines[4],
              "# cells: cpm = Machine CPM (cans/min) from W580; pmt-average = PMT average "
              "(counts) from B1005; good-rate = Good cans (cans/min) from the growth of D1100; "
              "D1104 Current shift, total rejected cans");
    EXPECT_EQ(lines[5],
              "time,Machine CPM (cans/min),PMT average (counts),Good cans (cans/min),"
              "\"D1104 Current shift, total rejected cans\"");

    // A pass every 0.2 s for a second; the first has no rate yet, the board's count stands.
    const std::vector<std::string> samples = sampleLines(log.out);
    ASSERT_GE(samples.size(), 3u) << log.out;
    EXPECT_LE(samples.size(), 5u) << log.out;
    EXPECT_TRUE(isSample(samples[0], ",600,31,,7")) << samples[0];
    for (std::size_t i = 1; i < samples.size(); ++i) {
        EXPECT_TRUE(isSample(samples[i], ",600,31,0,7")) << samples[i];
    }
}

// The board hangs: the pass's reads fail and the line has empty fields; the board comes
// back and the log goes on with values; Ctrl-C ends it.
TEST_F(CliEndToEnd, LogGoesOnThroughAFailedLinkAndEndsOnCtrlC) {
    ControlledBoard board(folder, 3, {"--set", "W580=600"});
    ASSERT_TRUE(board.serving()) << board.err();
    ChildProcess log({VARNOX_CLI, "--folder", folder.path().string(), "--port", "3", "log", "cpm",
                      "--interval", "0.2"});
    ASSERT_TRUE(awaitSample(log, ",600", 10s)) << log.err();

    EXPECT_EQ(board.command("fault silent on"), "ok");
    EXPECT_TRUE(awaitSample(log, ",", 20s)) << "no empty field while the board was silent\n"
                                            << log.err();
    EXPECT_EQ(board.command("fault clear"), "ok");
    EXPECT_TRUE(awaitSample(log, ",600", 30s)) << "no value once the board answered again\n"
                                               << log.err();

    log.signal(SIGINT);
    EXPECT_EQ(log.finish(10s), 0) << log.err();
    EXPECT_NE(log.err().find("Cannot Communicate with Target Board."), std::string::npos)
        << log.err();
    EXPECT_EQ(board.stop(), 0) << board.err();
}

// The adapter pulled out: the loss is told once, the passes write empty fields while the
// device is away, and the log goes on with values once it is plugged back in.
TEST_F(CliEndToEnd, LogWaitsOutAPulledAdapterAndGoesOnAfterReplug) {
    ControlledBoard board(folder, 3, {"--set", "W580=600"});
    ASSERT_TRUE(board.serving()) << board.err();
    ChildProcess log({VARNOX_CLI, "--folder", folder.path().string(), "--port", "3", "log", "cpm",
                      "--interval", "0.2"});
    ASSERT_TRUE(awaitSample(log, ",600", 10s)) << log.err();

    EXPECT_EQ(board.command("unplug"), "ok");
    EXPECT_TRUE(awaitSample(log, ",", 10s)) << "no empty field while unplugged\n" << log.err();
    EXPECT_TRUE(awaitSample(log, ",", 10s)) << "the log stopped while unplugged\n" << log.err();
    EXPECT_EQ(board.command("replug").rfind("ok", 0), 0u);
    EXPECT_TRUE(awaitSample(log, ",600", 20s)) << "no value after replug\n" << log.err();

    log.signal(SIGINT);
    EXPECT_EQ(log.finish(10s), 0) << log.err();
    const std::string lost = "varnox-cli: lost the board: adapter ";
    const auto first = log.err().find(lost);
    EXPECT_NE(first, std::string::npos) << log.err();
    EXPECT_EQ(log.err().find(lost, first + 1), std::string::npos) << log.err();
    EXPECT_EQ(log.err().find("Cannot Communicate"), std::string::npos) << log.err();
    // Nothing is opened while the device is away, so no open fails.
    EXPECT_EQ(log.err().find("no link to the board"), std::string::npos) << log.err();
    EXPECT_EQ(board.stop(), 0) << board.err();
}

// Each line goes to the file whole as soon as it is made: a logger killed mid-run leaves
// every line before the kill complete.
TEST_F(CliEndToEnd, LoggerKilledMidRunLeavesItsEarlierLinesWhole) {
    startBoard({"--set", "W580=600", "--set", "B1004=75"});
    const auto csv = folder.path() / "run.csv";
    ChildProcess log({VARNOX_CLI, "--folder", folder.path().string(), "--port", "3", "log", "cpm",
                      "threshold", "--interval", "0.1", "--csv", csv.string()});
    ASSERT_TRUE(awaitLines(csv, 6 + 3, 10s)) << log.err();  // the header and three samples

    log.signal(SIGKILL);
    EXPECT_EQ(log.finish(10s), -1) << "killed, it has no exit status";
    const std::string written = readFile(csv);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), '\n') << "a line cut off: " << written;
    const std::vector<std::string> samples = sampleLines(written);
    ASSERT_GE(samples.size(), 3u) << written;
    for (const std::string& line : samples) EXPECT_TRUE(isSample(line, ",600,75")) << line;
    EXPECT_TRUE(log.out().empty()) << "nothing goes to standard output with --csv";
}

TEST_F(CliEndToEnd, LogNeverReplacesAnExistingFile) {
    startBoard();
    const auto csv = folder.write("run.csv", "yesterday's samples\n");

    RunResult log = cli({"--port", "3", "log", "cpm", "--interval", "1", "--csv", csv.string()});

    EXPECT_EQ(log.status, 1);
    EXPECT_EQ(log.err, "varnox-cli: " + csv.string() +
                           " exists: a log is written to a new file and never replaces one\n");
    EXPECT_EQ(readFile(csv), "yesterday's samples\n");
}

}  // namespace
}  // namespace varnox::testing
