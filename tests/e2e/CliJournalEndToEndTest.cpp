// varnox-cli journal: the writes of earlier commands, read back from a script.
#include "CliFixture.h"

namespace varnox::testing {
namespace {

// Each line without its time (up to the first comma).
std::vector<std::string> withoutTimes(const std::vector<std::string>& lines) {
    std::vector<std::string> rest;
    // With no comma, find gives npos, and npos + 1 wraps to 0, so the line is kept whole.
    for (const auto& line : lines) rest.push_back(line.substr(line.find(',') + 1));
    return rest;
}

TEST_F(CliEndToEnd, JournalListsTheWritesOfEarlierCommandsOldestFirst) {
    // Channel 3 is programmed, so clearing it has an effect.
    startBoard({"--pls", "single 3 100 200"});
    EXPECT_EQ(cli({"--port", "3", "write", "W1108", "5"}).status, 0);
    // A write the box refuses is still journaled, with result "refused".
    EXPECT_EQ(cli({"--port", "3", "write", "B34", "-1"}).status, 2);  // refused by its box
    EXPECT_EQ(cli({"--port", "3", "pls", "clear", "3"}).status, 0);
    EXPECT_EQ(cli({"--port", "3", "read", "W1108"}).out, "5\n");  // a read journals nothing

    const RunResult journal = cli({"journal"});
    ASSERT_EQ(journal.status, 0) << journal.err;
    const auto lines = linesOf(journal.out);
    // A heading line plus the three journaled commands.
    ASSERT_EQ(lines.size(), 4u) << journal.out;
    EXPECT_EQ(lines[0], "time,source,parameter,old,new,result");
    // The old column stays empty for every command here, and the result column tells written from
    // refused.
    EXPECT_EQ(withoutTimes({lines[1], lines[2], lines[3]}),
              (std::vector<std::string>{
                  "varnox-cli write,W1108 Current shift rejects per pocket #1,,5,written",
                  "varnox-cli write,B34,,-1,refused",
                  "varnox-cli pls clear,PLS channel 3,,cleared,written"}));
    // Local time with its offset, to the second.
    EXPECT_EQ(lines[1].find(','), 25u) << lines[1];
    // The time is "2026-12-13T18:00:00+01:00": ten date characters, then 'T', and twenty-five
    // characters before the first comma.
    EXPECT_EQ(lines[1][10], 'T') << lines[1];
}

TEST_F(CliEndToEnd, JournalSinceATimeLeavesOutWhatCameBeforeAndSkipsDamagedLines) {
    const auto file = folder.path() / "Support" / "journal.csv";
    // The journal is written directly with CRLF line ends. Its third line has no comma, so it
    // counts as damaged.
    writeFile(file,
              "time,source,parameter,old,new,result\r\n"
              "2026-12-13T17:59:59+01:00,VARNOX,B69,30,31,written\r\n"
              "2026-12-13T18:00:00+01:00,VARNOX,B70,2,3,written\r\n"
              "a damaged line\r\n"
              "2026-12-13T18:30:00Z,VARNOX,B72,4,5,failed\r\n");
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> parameters;
    };
    // 18:00:00+01:00 is inclusive and keeps B70. 17:00Z is the same instant, so offsets are
    // compared as instants. One second later drops B70. A date after every line leaves nothing,
    // and --since may come before the command name.
    const Case cases[] = {
        {{"journal"}, {"B69", "B70", "B72"}},
        {{"journal", "--since", "2026-12-13T18:00:00+01:00"}, {"B70", "B72"}},
        {{"journal", "--since", "2026-12-13T17:00Z"}, {"B70", "B72"}},
        {{"journal", "--since", "2026-12-13T18:00:01+01:00"}, {"B72"}},
        {{"--since", "2027-01-01", "journal"}, {}},
    };
    for (const Case& c : cases) {
        const RunResult result = cli(c.args);
        // The last argument names the case in a failure.
        SCOPED_TRACE(c.args.back());
        ASSERT_EQ(result.status, 0) << result.err;
        // The damaged line is reported on every run, even one that lists nothing.
        EXPECT_NE(result.err.find("1 damaged line of "), std::string::npos) << result.err;
        auto lines = linesOf(result.out);
        ASSERT_FALSE(lines.empty());
        // Drops the heading, leaving only journal lines.
        lines.erase(lines.begin());
        std::vector<std::string> parameters;
        // Stripping twice removes the time and the source, leaving the parameter first.
        for (const auto& line : withoutTimes(withoutTimes(lines))) {
            parameters.push_back(line.substr(0, line.find(',')));
        }
        EXPECT_EQ(parameters, c.parameters);
    }
}

}  // namespace
}  // namespace varnox::testing
