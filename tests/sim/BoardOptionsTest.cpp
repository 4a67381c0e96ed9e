// varnox-board's command line.
#include <gtest/gtest.h>

#include "tests/support/CaseName.h"

#include "../support/TempFolder.h"
#include "sim/BoardOptions.h"

namespace varnox::sim {
namespace {

using namespace std::chrono_literals;

// Each option is given once, except --set, which comes both before and after --preset so that the
// order they apply in can be checked below.
TEST(BoardOptions, EveryOptionLandsInItsField) {
    testing::TempFolder folder;
    const auto preset = folder.write("p.txt", "W2=3\n");
    std::string error;
    // --silent, --control and --machine are flags that take no value. Every other option takes the
    // next argument as its value.
    const auto options = BoardOptions::parse({"--com",     "3",
                                              "--folder",  "/opt/varnox",
                                              "--set",     "W0=1",
                                              "--preset",  preset.string(),
                                              "--set",     "W0=2",
                                              "--cable",   "cal",
                                              "--log",     "-",
                                              "--baud",    "19200",
                                              "--silent",  "--silent-after",
                                              "10",        "--wrong-echo",
                                              "4",         "--attention-reply",
                                              "0x54",      "--reply-delay",
                                              "250",       "--control",
                                              "--machine", "--machine-speed",
                                              "900"},
                                             error);
    // On failure parse leaves its reason in error, and the message shows it.
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->comPort, 3);
    EXPECT_EQ(options->folder, "/opt/varnox");
    EXPECT_EQ(options->cable, Cable::Cal);
    EXPECT_EQ(options->logFile, "-");
    EXPECT_EQ(options->baud, 19200);
    EXPECT_TRUE(options->faults.silent);
    EXPECT_EQ(options->faults.silentAfter, 10u);
    EXPECT_EQ(options->faults.wrongEchoOn, 4u);
    // The attention reply is written in hex here and lands as the byte 0x54.
    EXPECT_EQ(options->faults.attentionReply, 0x54);
    // The reply delay is a count of milliseconds.
    EXPECT_EQ(options->faults.replyDelay, 250ms);
    EXPECT_TRUE(options->control);
    EXPECT_TRUE(options->machine);
    EXPECT_EQ(options->machineSpeed, 900);

    // Presets apply in command-line order.
    BoardMemory memory;
    // --set W0=1, then the preset's W2=3, then --set W0=2 apply in that order, so the later W0
    // wins.
    options->presets.applyTo(memory);
    EXPECT_EQ(memory.cell("W0"), 2);
    EXPECT_EQ(memory.cell("W2"), 3);
}

// With no arguments there is no COM port, no log and no set baud; the cable is Prog, there are no
// faults and the machine speed is 600.
TEST(BoardOptions, NoOptionsIsAFastProgCableBoardWithoutFaults) {
    std::string error;
    const auto options = BoardOptions::parse({}, error);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->comPort, std::nullopt);
    EXPECT_EQ(options->cable, Cable::Prog);
    EXPECT_EQ(options->baud, std::nullopt);
    EXPECT_EQ(options->logFile, std::nullopt);
    EXPECT_FALSE(options->faults.silent);
    EXPECT_FALSE(options->faults.attentionReply);
    EXPECT_FALSE(options->control);
    EXPECT_FALSE(options->machine);
    EXPECT_EQ(options->machineSpeed, 600);
}

// Joins the arguments, each followed by a space, into the text that caseName turns into the row's
// test name.
std::string argumentText(const std::vector<std::string>& args) {
    std::string text;
    for (const auto& arg : args) text += arg + " ";
    return text;
}

struct BadArguments {
    std::vector<std::string> args;
    std::string error;
};

class BadBoardOptions : public ::testing::TestWithParam<BadArguments> {};

// parse must return no options and set error to exactly the expected text.
TEST_P(BadBoardOptions, AreRefusedSayingWhy) {
    std::string error;
    EXPECT_FALSE(BoardOptions::parse(GetParam().args, error));
    EXPECT_EQ(error, GetParam().error);
}

// --com and --folder must come together. --com 0 and 100 fail where 3 passes, and 4800 baud fails
// where 19200 passes. --wrong-echo 0 fails, --machine-speed 0 and 3001 fail where 900 passes, and
// a --set value must be a whole number.
INSTANTIATE_TEST_SUITE_P(
    Table, BadBoardOptions,
    ::testing::Values(
        BadArguments{{"--bogus"}, "unknown option --bogus"},
        BadArguments{{"--com", "3"}, "--com and --folder go together"},
        BadArguments{{"--folder", "/tmp"}, "--com and --folder go together"},
        BadArguments{{"--com", "0", "--folder", "/tmp"}, "bad value for --com: '0'"},
        BadArguments{{"--com", "100", "--folder", "/tmp"}, "bad value for --com: '100'"},
        BadArguments{{"--baud", "4800"}, "bad value for --baud: '4800'"},
        BadArguments{{"--cable", "usb"}, "bad value for --cable: 'usb'"},
        BadArguments{{"--attention-reply", "256"}, "bad value for --attention-reply: '256'"},
        BadArguments{{"--wrong-echo", "0"}, "bad value for --wrong-echo: '0'"},
        BadArguments{{"--reply-delay", "-5"}, "bad value for --reply-delay: '-5'"},
        BadArguments{{"--silent-after"}, "missing value for --silent-after"},
        BadArguments{{"--machine-speed", "0"}, "bad value for --machine-speed: '0'"},
        BadArguments{{"--machine-speed", "3001"}, "bad value for --machine-speed: '3001'"},
        BadArguments{{"--set", "W1=x"}, "--set: 'W1=x': the value is not a whole number"}),
    [](const auto& info) { return caseName(argumentText(info.param.args)); });

}  // namespace
}  // namespace varnox::sim
