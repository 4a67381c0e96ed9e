// The commands a technician or a demo script types to change a running board.
#include <gtest/gtest.h>

#include "tests/support/CaseName.h"
#include "tests/support/TempFolder.h"

#include <ostream>
#include <sstream>

#include "sim/BoardControl.h"

namespace varnox::sim {

// Readable failures for the fault table.
void PrintTo(const BoardFaults& faults, std::ostream* out) {
    *out << "{silent " << faults.silent << ", silentAfter " << faults.silentAfter.value_or(0)
         << (faults.silentAfter ? "" : "(off)") << ", wrongEchoOn "
         << faults.wrongEchoOn.value_or(0) << (faults.wrongEchoOn ? "" : "(off)")
         << ", attentionReply " << +faults.attentionReply.value_or(0)
         << (faults.attentionReply ? "" : "(off)") << ", replyDelay " << faults.replyDelay.count()
         << "ns}";
}

namespace {

using namespace std::chrono_literals;

// getline drops each '\n' and gives no empty last line for a trailing one.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class BoardControlTest : public ::testing::Test {
protected:
    Board board;
    BoardControl control{board};
};

// W300 is stored low byte first (1234 = 0x04D2 gives D2, then 04). F18 lands in byte 34 as bit 2,
// B7 takes a hex value, and B36.0 sets bit 0 of byte 36.
TEST_F(BoardControlTest, SetTakesThePresetSyntaxAndGetReadsTheCellsBackInOrder) {
    EXPECT_EQ(control.execute("set W300=1234 D1100=123456789 F18=1 B7=0x2A B36.0=1"), "ok\n");
    EXPECT_EQ(board.readByte(300), 0xD2);
    EXPECT_EQ(board.readByte(301), 0x04);
    EXPECT_EQ(board.memory().cell("D1100"), 123456789);
    EXPECT_EQ(board.memory().byte(34), 0x04);
    EXPECT_EQ(board.memory().byte(7), 0x2A);
    EXPECT_EQ(board.memory().byte(36), 0x01);

    // get answers on one line, in decimal and in the order asked; F19 was never set and reads 0.
    EXPECT_EQ(control.execute("get D1100 W300 B7 F18 F19 B36"), "123456789 1234 42 1 0 1\n");
}

TEST_F(BoardControlTest, SetWithOneBadAssignmentChangesNoCell) {
    // 256 does not fit a byte, so the whole set is refused and W1, assigned first, keeps 0.
    EXPECT_EQ(control.execute("set W1=5 B2=256"),
              "error: set: 'B2=256': the value does not fit the cell\n");
    EXPECT_EQ(board.memory().cell("W1"), 0);
}

TEST_F(BoardControlTest, CableMovesTheIdentificationMarkBetweenThePorts) {
    // Blanks, a tab and a trailing CR around the words are ignored, but the cable value must be
    // lower case.
    EXPECT_EQ(control.execute("  cable\tcal \r"), "ok\n");
    // The CAL cable puts the identity value at its address and clears the PROG one; cable prog
    // reverses this.
    EXPECT_EQ(board.readByte(Board::calIdAddress), Board::calIdValue);
    EXPECT_EQ(board.readByte(Board::progIdAddress), 0);

    EXPECT_EQ(control.execute("cable prog"), "ok\n");
    EXPECT_EQ(board.readByte(Board::calIdAddress), 0);
    EXPECT_EQ(board.readByte(Board::progIdAddress), Board::progIdValue);
}

TEST_F(BoardControlTest, EmptyAndBlankLinesGetNoAnswer) {
    // Empty and blank lines give the empty string, not even a line feed.
    EXPECT_EQ(control.execute(""), "");
    EXPECT_EQ(control.execute(" \t\r"), "");
}

TEST_F(BoardControlTest, HelpListsEveryCommandALineEachThenEnd) {
    const std::vector<std::string> usages{"set ADDR=VALUE [ADDR=VALUE...]",
                                          "get ADDR...",
                                          "cable prog|cal",
                                          "fault silent on|off",
                                          "fault wrong-echo N|off",
                                          "fault attention-reply BYTE|off",
                                          "fault reply-delay MS",
                                          "fault silent-after N|off",
                                          "fault refuse-program on|off",
                                          "fault wrong-sum N|off",
                                          "fault refuse-exit on|off",
                                          "fault stuck ADDR|clear",
                                          "fault noisy-read BYTE once|always|off",
                                          "fault clear",
                                          "mem START LEN",
                                          "load-hex FILE",
                                          "save START LEN FILE",
                                          "power off",
                                          "power on",
                                          "help"};
    // help gives one line per command, in this order, then a final end line.
    const auto lines = linesOf(control.execute("help"));
    ASSERT_EQ(lines.size(), usages.size() + 1);
    for (std::size_t i = 0; i < usages.size(); ++i) {
        // The usage, blanks, then what the command does.
        EXPECT_TRUE(lines[i].starts_with(usages[i] + "  ")) << lines[i];
        // Something other than blanks must follow the usage: the description.
        EXPECT_NE(lines[i].find_first_not_of(' ', usages[i].size()), std::string::npos) << lines[i];
    }
    EXPECT_EQ(lines.back(), "end");
}

// Off, the board answers nothing, not even attention; on again, it is the board it was at
// start: its presets and start-up faults back, no mode selected.
TEST_F(BoardControlTest, PowerOffSilencesTheBoardAndPowerOnBringsItBackAsItStarted) {
    // keepPowerOnState records W300=1234 and the 5 ms delay. W300=99 and the stuck fault come
    // after it, so power on discards them.
    control.execute("set W300=1234");
    board.faults().replyDelay = 5ms;
    board.keepPowerOnState();
    control.execute("set W300=99");
    control.execute("fault stuck W1108");
    // Before power off, attention 0xFF and mode byte 0x01 each get 0x55.
    EXPECT_EQ(board.receive(0xFF), std::vector<std::uint8_t>{0x55});
    EXPECT_EQ(board.receive(0x01), std::vector<std::uint8_t>{0x55});  // memory read mode

    EXPECT_EQ(control.execute("power off"), "ok\n");
    EXPECT_TRUE(board.receive(0xFF).empty());
    EXPECT_TRUE(board.receive(0x01).empty());

    EXPECT_EQ(control.execute("power on"), "ok\n");
    EXPECT_EQ(board.memory().cell("W300"), 1234);
    EXPECT_FALSE(board.faults().stuckCell);
    EXPECT_EQ(board.faults().replyDelay, 5ms);
    // Out of read mode: an address byte is no longer echoed until attention and a mode.
    EXPECT_TRUE(board.receive(0x01).empty());
    EXPECT_EQ(board.receive(0xFF), std::vector<std::uint8_t>{0x55});
}

// The PC's write is acknowledged byte for byte, so only reading the cell back shows it.
TEST_F(BoardControlTest, AStuckCellAcknowledgesWritesButKeepsItsValueUntilCleared) {
    board.memory().setCell("W1108", 300);
    EXPECT_EQ(control.execute("fault stuck W1108"), "ok\n");
    // These bytes are fed one by one through receive, as from the PC. The stuck W1108 keeps 300,
    // while byte 1107, written directly, takes 9.
    const std::vector<std::uint8_t> write{0xFF, 2, 0x04, 0x54, 0x07, 0x04, 0x55, 0x08};
    for (std::uint8_t byte : write) board.receive(byte);
    board.writeByte(1107, 9);  // the cell before is not stuck
    EXPECT_EQ(board.memory().cell("W1108"), 300);
    EXPECT_EQ(board.memory().byte(1107), 9);

    // W70000 lies beyond the 0 to 65535 address range and is refused.
    EXPECT_EQ(control.execute("fault stuck W70000"),
              "error: bad value for fault stuck: 'W70000'\n");
    EXPECT_EQ(control.execute("fault stuck clear"), "ok\n");
    board.writeByte(1108, 1);
    EXPECT_EQ(board.memory().byte(1108), 1);

    EXPECT_EQ(control.execute("fault stuck B5"), "ok\n");
    EXPECT_EQ(control.execute("fault silent on"), "ok\n");
    // fault clear resets every field to the default BoardFaults, the stuck cell and silence
    // included.
    EXPECT_EQ(control.execute("fault clear"), "ok\n");
    EXPECT_EQ(board.faults(), BoardFaults{});
}

TEST_F(BoardControlTest, ANoisyReadFlipsTheNextReadOnlyOrEveryOtherRead) {
    board.memory().setByte(40, 6);
    // once: the next read of byte 40 answers 7 instead of 6, and reads after that are right again;
    // byte 41 is unaffected.
    EXPECT_EQ(control.execute("fault noisy-read 40 once"), "ok\n");
    EXPECT_EQ(board.answerRead(40), 7);
    EXPECT_EQ(board.answerRead(40), 6);
    EXPECT_EQ(board.answerRead(41), 0);

    EXPECT_EQ(control.execute("fault noisy-read 40 always"), "ok\n");
    std::vector<int> reads;
    // always: reads alternate flipped and right, starting flipped, while memory holds 6
    // throughout.
    for (int i = 0; i < 4; ++i) reads.push_back(board.answerRead(40));
    EXPECT_EQ(reads, (std::vector<int>{7, 6, 7, 6}));
    EXPECT_EQ(board.readByte(40), 6) << "memory itself changed";

    EXPECT_EQ(control.execute("fault noisy-read 40 sometimes"),
              "error: usage: fault noisy-read BYTE once|always|off\n");
    // off takes no byte, and reads answer 6 again.
    EXPECT_EQ(control.execute("fault noisy-read off"), "ok\n");
    EXPECT_EQ(board.answerRead(40), 6);
}

TEST_F(BoardControlTest, AddedCommandsAreFoundByTheirLongestNameAndListedByHelp) {
    int starts = 0;
    // Added names may contain a space, and the longest name matching the leading words wins. So
    // "machine start" goes to this handler, and "machine stop" goes to "machine" with one
    // argument.
    control.add({.name = "machine start",
                 .help = "counts start rising",
                 .mostArguments = 0,
                 .handler = [&starts](BoardControl::Arguments) {
                     ++starts;
                     return std::string("ok");
                 }});
    control.add({.name = "machine",
                 .arguments = "[NAME]",
                 .help = "the machine's state",
                 .mostArguments = 1,
                 .handler = [](BoardControl::Arguments words) {
                     return "idle " + std::to_string(words.size());
                 }});

    EXPECT_EQ(control.execute("machine start"), "ok\n");
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(control.execute("machine stop"), "idle 1\n");
    // With mostArguments 0, an extra word is refused with the usage, and the handler is not run.
    EXPECT_EQ(control.execute("machine start now"), "error: usage: machine start\n");
    EXPECT_EQ(starts, 1);

    const auto lines = linesOf(control.execute("help"));
    ASSERT_GE(lines.size(), 3u);
    // Added commands are listed in the order added, after the built-ins and before end; a usage
    // with no arguments is the name alone.
    EXPECT_TRUE(lines[lines.size() - 3].starts_with("machine start  ")) << lines[lines.size() - 3];
    EXPECT_TRUE(lines[lines.size() - 2].starts_with("machine [NAME]  ")) << lines[lines.size() - 2];
}

TEST_F(BoardControlTest, AddingAnExistingNameReplacesThatCommandInPlace) {
    const auto before = linesOf(control.execute("help"));
    // Reusing the name get replaces the built-in. It keeps its second place in help, and the
    // number of help lines stays the same.
    control.add({.name = "get",
                 .arguments = "ADDR",
                 .help = "replaced",
                 .handler = [](BoardControl::Arguments) { return std::string("42"); }});

    EXPECT_EQ(control.execute("get W1"), "42\n");
    const auto after = linesOf(control.execute("help"));
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(after[1].starts_with("get ADDR  ")) << after[1];
    EXPECT_TRUE(after[1].ends_with("replaced")) << after[1];
}

// The lines to run and the fault table expected afterwards; fields left out keep their defaults.
struct FaultCase {
    std::vector<std::string> lines;
    BoardFaults expected;
};

class FaultCommand : public BoardControlTest, public ::testing::WithParamInterface<FaultCase> {};

// The board has heard 10 bytes already; byte counts in fault commands run from now on.
TEST_P(FaultCommand, SetsTheBoardsFaultAndNoOther) {
    for (int i = 0; i < 10; ++i) board.receive(0x00);
    for (const std::string& line : GetParam().lines) EXPECT_EQ(control.execute(line), "ok\n");
    EXPECT_EQ(board.faults(), GetParam().expected);
}

// silent-after accepts 0 but wrong-echo does not, and attention-reply 0 is a set reply, not off.
// reply-delay goes up to 60000 ms, and 0 gives back the default. Each off, or a 0 delay, returns
// the field to its default.
INSTANTIATE_TEST_SUITE_P(
    Table, FaultCommand,
    ::testing::Values(FaultCase{{"fault silent on"}, {.silent = true}},
                      FaultCase{{"fault silent on", "fault silent off"}, {}},
                      FaultCase{{"fault silent-after 0"}, {.silentAfter = 10}},
                      FaultCase{{"fault silent-after 5"}, {.silentAfter = 15}},
                      FaultCase{{"fault silent-after 5", "fault silent-after off"}, {}},
                      FaultCase{{"fault wrong-echo 1"}, {.wrongEchoOn = 11}},
                      FaultCase{{"fault wrong-echo 3", "fault wrong-echo off"}, {}},
                      FaultCase{{"fault attention-reply 0x54"}, {.attentionReply = 0x54}},
                      FaultCase{{"fault attention-reply 0"}, {.attentionReply = 0}},
                      FaultCase{{"fault attention-reply 255", "fault attention-reply off"}, {}},
                      FaultCase{{"fault reply-delay 250"}, {.replyDelay = 250ms}},
                      FaultCase{{"fault reply-delay 60000", "fault reply-delay 0"}, {}},
                      FaultCase{{"fault refuse-program on"}, {.refuseProgramMode = true}},
                      FaultCase{{"fault wrong-sum 3"}, {.wrongSumOnRecord = 3}},
                      FaultCase{{"fault wrong-sum 3", "fault wrong-sum off"}, {}},
                      FaultCase{{"fault refuse-exit on"}, {.refuseProgramExit = true}},
                      FaultCase{{"fault refuse-exit on", "fault refuse-exit off"}, {}}),
    [](const auto& info) { return caseName(info.param.lines); });

// A line that must be refused, with its exact answer.
struct RefusedCase {
    std::string line;
    std::string answer;
};

class RefusedLine : public BoardControlTest, public ::testing::WithParamInterface<RefusedCase> {};

// Afterwards the board is as built: no faults, the Prog cable and W1 at 0.
TEST_P(RefusedLine, IsAnsweredWithoutChangingTheBoard) {
    EXPECT_EQ(control.execute(GetParam().line), GetParam().answer);
    EXPECT_EQ(board.faults(), BoardFaults{});
    EXPECT_EQ(board.cable(), Cable::Prog);
    EXPECT_EQ(board.memory().cell("W1"), 0);
}

// fault with no subcommand, or an unknown one, lists all eleven subcommands.
const std::string faultFamily =
    "error: fault takes one of: silent, wrong-echo, attention-reply, reply-delay, silent-after, "
    "refuse-program, wrong-sum, refuse-exit, stuck, noisy-read, clear\n";

// Commands are case sensitive. A word without = is not an assignment, so "W1 = 5" fails on "W1". A
// word needs two bytes, so W65535 runs past the top address. mem needs a non-zero LEN and a last
// byte, START + LEN - 1, no higher than 65535. load-hex wants a regular file, so /dev/null is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedLine,
    ::testing::Values(
        RefusedCase{"frobnicate", "error: unknown command 'frobnicate' (try help)\n"},
        RefusedCase{"SET W1=1", "error: unknown command 'SET' (try help)\n"},
        RefusedCase{"fault", faultFamily}, RefusedCase{"fault loud on", faultFamily},
        RefusedCase{"help me", "error: usage: help\n"},
        RefusedCase{"set", "error: usage: set ADDR=VALUE [ADDR=VALUE...]\n"},
        RefusedCase{"set W1", "error: set: 'W1': expected ADDR=VALUE\n"},
        RefusedCase{"set W1 = 5", "error: set: 'W1': expected ADDR=VALUE\n"},
        RefusedCase{"set W70000=1", "error: set: 'W70000=1': not a board address\n"},
        RefusedCase{"set F8=2", "error: set: 'F8=2': the value does not fit the cell\n"},
        RefusedCase{"get", "error: usage: get ADDR...\n"},
        RefusedCase{"get W1 W65535", "error: get: 'W65535': not a board address\n"},
        RefusedCase{"cable", "error: usage: cable prog|cal\n"},
        RefusedCase{"cable cal prog", "error: usage: cable prog|cal\n"},
        RefusedCase{"cable CAL", "error: bad value for cable: 'CAL'\n"},
        RefusedCase{"fault silent", "error: usage: fault silent on|off\n"},
        RefusedCase{"fault silent yes", "error: bad value for fault silent: 'yes'\n"},
        RefusedCase{"fault wrong-echo 0", "error: bad value for fault wrong-echo: '0'\n"},
        RefusedCase{"fault silent-after -1", "error: bad value for fault silent-after: '-1'\n"},
        RefusedCase{"fault attention-reply 256",
                    "error: bad value for fault attention-reply: '256'\n"},
        RefusedCase{"fault reply-delay off", "error: bad value for fault reply-delay: 'off'\n"},
        RefusedCase{"fault reply-delay 60001", "error: bad value for fault reply-delay: '60001'\n"},
        RefusedCase{"fault wrong-sum 0", "error: bad value for fault wrong-sum: '0'\n"},
        RefusedCase{"fault refuse-exit yes", "error: bad value for fault refuse-exit: 'yes'\n"},
        RefusedCase{"mem 65535 2", "error: mem: START and LEN must lie within 0 to 65535\n"},
        RefusedCase{"mem 0 0", "error: mem: START and LEN must lie within 0 to 65535\n"},
        RefusedCase{"mem 0", "error: usage: mem START LEN\n"},
        RefusedCase{"save 0 70000 x.hex",
                    "error: save: START and LEN must lie within 0 to 65535\n"},
        RefusedCase{"load-hex /nonexistent/p.hex",
                    "error: load-hex: /nonexistent/p.hex: not a file\n"},
        RefusedCase{"load-hex /dev/null", "error: load-hex: /dev/null: not a file\n"}),
    [](const auto& info) { return caseName(info.param.line); });

// ---- memory --------------------------------------------------------------------------------

TEST_F(BoardControlTest, MemShowsSixteenBytesALine) {
    // 18 bytes from 0x1FFE give 16 on the first line and the other 2 on a line addressed 0x200E,
    // with four-digit addresses and upper-case hex.
    for (int i = 0; i < 18; ++i) board.memory().setByte(0x1FFE + i, static_cast<std::uint8_t>(i));
    EXPECT_EQ(control.execute("mem 0x1FFE 18"),
              "1FFE: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n"
              "200E: 10 11\n");
    // The last address with LEN 1 is accepted.
    EXPECT_EQ(control.execute("mem 65535 1"), "FFFF: 00\n");
}

TEST_F(BoardControlTest, SavedImageLoadsIntoAnotherBoard) {
    testing::TempFolder folder;
    const auto file = (folder.path() / "image.hex").string();
    for (int i = 0; i < 40; ++i)
        board.memory().setByte(0xFFD8 + i, static_cast<std::uint8_t>(200 + i));

    // Written as Intel HEX: 40 bytes from 0xFFD8 in records of 16, 16 and 8, then the end record,
    // each line ending in CR LF.
    ASSERT_EQ(control.execute("save 0xFFD8 40 " + file), "ok\n");
    const std::string text = testing::readFile(file);
    EXPECT_TRUE(text.starts_with(":10FFD800C8C9CACBCCCDCECFD0D1D2D3D4D5D6D7"));
    // The last data record starts at 0xFFF8 (0xFFD8 + 32). Its bytes 08, FF, F8, 00 and E8 to EF
    // sum to 2395, which is 91 mod 256, so the checksum is 256 - 91 = 0xA5.
    EXPECT_TRUE(text.ends_with("\r\n:08FFF800E8E9EAEBECEDEEEFA5\r\n:00000001FF\r\n"));

    Board other;
    BoardControl otherControl(other);
    // Loading into a second board gives back all 40 bytes.
    EXPECT_EQ(otherControl.execute("load-hex " + file), "ok\n");
    for (int i = 0; i < 40; ++i) EXPECT_EQ(other.memory().byte(0xFFD8 + i), 200 + i);
}

TEST_F(BoardControlTest, LoadHexRefusesADamagedFileWholeAndSaysWhere) {
    testing::TempFolder folder;
    // Two one-byte records at 0x2000 and 0x2001, both with checksum 8A. That is right for the
    // first, whose bytes sum to 118 (256 - 118 = 0x8A), and wrong for the second, which sums to
    // 119.
    const auto file = folder.write("bad.hex",
                                   ":0120000055"
                                   "8A\r\n:0120010055"
                                   "8A\r\n:00000001FF\r\n");
    EXPECT_EQ(control.execute("load-hex " + file.string()),
              "error: load-hex: " + file.string() + ": line 2: wrong checksum\n");
    EXPECT_EQ(board.memory().byte(0x2000), 0);
    const auto cut = folder.write("cut.hex",
                                  ":0120000055"
                                  "8A\r\n");
    // A file with no end record is refused the same way, and nothing is written.
    EXPECT_EQ(control.execute("load-hex " + cut.string()),
              "error: load-hex: " + cut.string() + ": no end record\n");
    EXPECT_EQ(board.memory().byte(0x2000), 0);
}

}  // namespace
}  // namespace varnox::sim
