// varnox-cli's limit-switch commands against varnox-board over a pseudo-terminal.
#include <regex>

#include "CliFixture.h"

namespace varnox::testing {
namespace {

// The limit-switch events of a board's --log, "pls single ch3 on=10 off=20", oldest first.
std::vector<std::string> loggedPlsEvents(const std::filesystem::path& log) {
    std::vector<std::string> events;
    std::istringstream lines(readFile(log));
    for (std::string line; std::getline(lines, line);) {
        const std::string event = line.substr(line.find(' ') + 1);
        if (event.starts_with("pls ")) events.push_back(event);
    }
    return events;
}

TEST_F(CliEndToEnd, PlsShowPrintsTheSwitchValuesConfigurationAndChannels) {
    // Channel 0 holds a single setpoint here: shown as the timing window shows it.
    startBoard({"--pls", "scale=720 offset=10 speed=30 program=2 advance0=3 advance7=9", "--pls",
                "single 0 40 50", "--pls", "single 3 100 200"});

    RunResult show = cli({"--port", "3", "--baud", "19200", "pls", "show"});

    ASSERT_EQ(show.status, 0) << show.err;
    EXPECT_EQ(show.err, "");
    // The resolver turns at 30 rpm, so the position is whatever it is by then.
    const std::regex expected(
        "scale 720\noffset 10\nposition [0-9]+\nrpm 30\n"
        "config 8 2 3 0 0 0 0 0 0 9 0 0 0 0 0 0 0 0 0\n"
        "ch0 on 40 off 50\nch1 none\nch2 none\nch3 on 100 off 200\n"
        "ch4 none\nch5 none\nch6 none\nch7 none\n");
    EXPECT_TRUE(std::regex_match(show.out, expected)) << show.out;
}

// What the link refuses with a box exits 2, having programmed nothing; what it accepts
// reaches the switch.
TEST_F(CliEndToEnd, PlsCommandsProgramTheSwitchOrExitTwoWithTheBoxThatRefusedThem) {
    const auto log = folder.path() / "wire.log";
    startBoard({"--pls", "position=100", "--pls", "single 3 100 200", "--log", log.string()});
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases{
        {{"single", "3", "400", "10"},
         2,
         "PLS Single Setpoint: Setpoint setting 400 is greater than scale factor.\n\n"
         "Channel can not be programmed.\n",
         {}},
        {{"offset", "361"},
         2,
         "Set PLS Offset: Desired Position cannot be greater than Scale Factor of 360.\n\n"
         "PLS Offset will not be Programmed.\n",
         {}},
        {{"pulse", "0", "300", "60"},
         2,
         "PLS Pulse Train: ON Division or OFF Division Must be Less Than 255.\n\n"
         "PLS Channel will not be Programmed.\n",
         {}},
        {{"clear", "9"},
         2,
         "PLS Channel: PLS Channel 9 does not exist (0-7).\n\nThe PLS will not be Programmed.\n",
         {}},
        {{"single", "3", "10", "20"}, 0, "", {"pls clear ch3", "pls single ch3 on=10 off=20"}},
        {{"pulse", "2", "10", "20", "30"}, 0, "", {"pls pulse ch2 start=30 on=10 off=20"}},
        {{"clear", "3"}, 0, "", {"pls clear ch3"}},
        // The position now reads 0: the offset moves to where the resolver stands.
        {{"offset", "0"}, 0, "", {"pls offset 100"}},
    };
    std::size_t seen = 0;
    for (const auto& [args, status, err, events] : cases) {
        std::vector<std::string> argv{"--port", "3", "--baud", "19200", "pls"};
        argv.insert(argv.end(), args.begin(), args.end());
        const std::string name = "pls " + args[0] + " " + args[1];

        RunResult result = cli(argv);

        EXPECT_EQ(result.status, status) << name << ": " << result.err;
        EXPECT_EQ(result.err, err) << name;
        const auto logged = loggedPlsEvents(log);
        EXPECT_EQ(std::vector<std::string>(logged.begin() + static_cast<long>(seen), logged.end()),
                  events)
            << name;
        seen = logged.size();
    }
}

}  // namespace
}  // namespace varnox::testing
