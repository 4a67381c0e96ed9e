/*
 * Drives AlarmPoll through the simulated board and link of LinkFixture and checks each tick's
 * outcome: the system message built from alarm and warning blocks, the status line, whether the
 * reset buttons are touched, whether the tick ended, the poll index and the board bytes put on the
 * wire. Without the PMT window, a tick reads one entry of a six-step cycle: F18, F38, B121, W628,
 * F34, then B34, after which the tick ends. With the window, a tick reads only B34 and leaves the
 * index at 0. Alarm flags persist across ticks and across OFFLINE, and change when their cell is
 * read or is skipped on a known link error.
 */
#include "core/AlarmPoll.h"

#include <map>
#include <string>
#include <vector>

#include "../support/LinkFixture.h"

namespace varnox::testing {
namespace {

using core::AlarmPoll;
using core::PollOutcome;

const std::string normalMessage = "-- System Normal --\r\nSet-up Program is Currently ONLINE";
const std::string normalStatus = "System Message:  All Faults Normal";
const std::string faultsStatus = "System Message:  Faults Active in PLC";
const std::string warningStatus = "System Message:  PMT Calibration in Progress";

// An alarm block is a starred header line, the text, and a blank line, all with CR LF endings. An
// expected message is such blocks concatenated.
std::string alarmBlock(const std::string& text) {
    return "***** SYSTEM ALARM *****\r\n" + text + "\r\n\r\n";
}

// The pocket number follows "Pocket No." with no space, so pocketBlock(12) ends in "Pocket No.12".
std::string pocketBlock(int pocket) {
    return alarmBlock(" BAD POCKET ALARM \r\nPocket No." + std::to_string(pocket));
}

const std::string warningBlock =
    "----- SYSTEM WARNING -----\r\n PMT Calibration In Progress \r\n\r\n";
const std::string offsetHighBlock = alarmBlock(" R6230 MAINT ALARM \r\nOffset Exceeded +250");
const std::string offsetLowBlock = alarmBlock(" R6230 MAINT ALARM \r\nOffset Exceeded -250");

class AlarmPollTest : public LinkFixture {
protected:
    AlarmPoll poll;

    // Writes cells into the simulated board's memory ahead of goOnline. A cell the memory refuses
    // fails the test, naming its address.
    void preset(const std::map<std::string, std::int64_t>& cells) {
        for (const auto& [address, value] : cells) {
            ASSERT_TRUE(board.memory().setCell(address, value)) << address;
        }
    }

    // Ticks until the poll has read each of F18 ... F34 once; the last tick's outcome.
    PollOutcome machineCycle() {
        PollOutcome outcome;
        // The loop ticks at least once. From index 0 it makes five ticks, while from index 5 it
        // first reads B34 and then goes a whole lap.
        do {
            outcome = poll.tick(rs, false);
        } while (poll.PollIndex() != 5);
        return outcome;
    }

    // Board byte numbers the link read since the wire was last cleared: after a read-mode
    // select (0xFF, 1) the link sends each cell byte's address high byte, then low byte.
    std::vector<int> byteNumbersRead() const {
        std::vector<std::uint8_t> bytes = sent();
        // Only a leading read-mode select is stripped. The remaining bytes are paired high then
        // low, so FF 01 02 74 02 75 gives 628 and 629.
        if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 1) {
            bytes.erase(bytes.begin(), bytes.begin() + 2);
        }
        std::vector<int> numbers;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            numbers.push_back(bytes[i] * 256 + bytes[i + 1]);
        }
        return numbers;
    }

    std::vector<int> activeFlags() const {
        std::vector<int> flags;
        // Lists the indices of the set alarm flags, so that tests can compare them as one vector.
        for (int i = 0; i < AlarmPoll::AlarmCount; ++i) {
            if (poll.AlarmActive()[i]) flags.push_back(i);
        }
        return flags;
    }
};

// ---- composition of the machine alarms ----------------------------------------------------

struct MachineCase {
    const char* name;
    std::map<std::string, std::int64_t> cells;
    std::string message;
    std::string status;
};

class MachineAlarms : public AlarmPollTest, public ::testing::WithParamInterface<MachineCase> {};

TEST_P(MachineAlarms, ComposeTheSystemMessageAndStatusLine) {
    const MachineCase& c = GetParam();
    preset(c.cells);
    goOnline();

    const PollOutcome outcome = machineCycle();

    EXPECT_FALSE(outcome.ended);
    EXPECT_EQ(outcome.systemMessage, c.message);
    EXPECT_EQ(outcome.statusLine, c.status);
    // EXPECT_FALSE on the optional checks that it holds no value, meaning the tick left the
    // buttons alone.
    EXPECT_FALSE(outcome.alarmResetVisible) << "only the B34 ticks touch the reset buttons";
}

// W628 = 5 sets bits 0 and 2, giving pockets 1 and 3, while 0x800 is bit 11, giving pocket 12.
// B121 = 48 sets bits 4 and 5. The warning's status line wins even when an alarm block stands
// before it, but a calibration error with other alarms shows the faults line.
INSTANTIATE_TEST_SUITE_P(
    Cells, MachineAlarms,
    ::testing::Values(
        MachineCase{"Nothing", {}, normalMessage, normalStatus},
        MachineCase{"Pockets1And3", {{"W628", 5}}, pocketBlock(1) + pocketBlock(3), faultsStatus},
        MachineCase{"Pocket12", {{"W628", 0x800}}, pocketBlock(12), faultsStatus},
        MachineCase{"CalibrationWarningOnly", {{"F34", 1}}, warningBlock, warningStatus},
        MachineCase{"TimingFailThenWarning",
                    {{"F34", 1}, {"F18", 1}},
                    alarmBlock(" Timing Signal Fail ") + warningBlock,
                    warningStatus},
        MachineCase{"CalibrationErrorRejectsAndMaint",
                    {{"F38", 1}, {"B121", 48}},
                    alarmBlock(" PMT Calibration Error ") +
                        alarmBlock(" Excessive Rejects Alarm ") + alarmBlock(" PMT MAINT Alarm "),
                    faultsStatus},
        // Bits of B121 other than 4 and 5 raise nothing.
        MachineCase{"OtherB121Bits", {{"B121", 0xCF}}, normalMessage, normalStatus},
        // The offset alarms belong to the PMT window only.
        MachineCase{"OffsetAlarmsHidden", {{"B34", 48}}, normalMessage, normalStatus}),
    [](const auto& info) { return info.param.name; });

// ---- the PMT window ---------------------------------------------------------------------

struct PmtCase {
    const char* name;
    std::map<std::string, std::int64_t> cells;
    std::string message;
    std::string status;
    bool resetVisible;
};

class PmtAlarms : public AlarmPollTest, public ::testing::WithParamInterface<PmtCase> {};

TEST_P(PmtAlarms, ShowTheOffsetAlarmsAndTheResetButtons) {
    const PmtCase& c = GetParam();
    preset(c.cells);
    goOnline();

    // One tick is enough, since the PMT window reads B34 whatever the index.
    const PollOutcome outcome = poll.tick(rs, true);

    EXPECT_FALSE(outcome.ended);
    EXPECT_EQ(outcome.systemMessage, c.message);
    EXPECT_EQ(outcome.statusLine, c.status);
    // Here the optional must hold a value: B34 ticks do set the buttons, shown only when an offset
    // alarm is up.
    EXPECT_EQ(outcome.alarmResetVisible, std::optional<bool>(c.resetVisible));
}

// B34 = 16 is bit 4 (+250), and 48 adds bit 5 (-250). With both set, the status line names the
// later block, -250. 0xCF leaves bits 4 and 5 clear, so nothing shows.
INSTANTIATE_TEST_SUITE_P(
    Cells, PmtAlarms,
    ::testing::Values(PmtCase{"BothOffsets",
                              {{"B34", 48}},
                              offsetHighBlock + offsetLowBlock,
                              "System Message:  R6230 MAINT ALARM - Offset Exceeded -250",
                              true},
                      PmtCase{"HighOffset",
                              {{"B34", 16}},
                              offsetHighBlock,
                              "System Message:  R6230 MAINT ALARM - Offset Exceeded +250",
                              true},
                      PmtCase{"NoOffset", {{"B34", 0}}, normalMessage, normalStatus, false},
                      // The machine alarms are not the PMT window's business.
                      PmtCase{"MachineAlarmsHidden",
                              {{"B34", 0xCF}, {"F34", 1}, {"W628", 5}},
                              normalMessage,
                              normalStatus,
                              false}),
    [](const auto& info) { return info.param.name; });

TEST_F(AlarmPollTest, MachineFlagsSetBeforeThePmtWindowShowAgainAfterIt) {
    preset({{"W628", 5}, {"B34", 48}});
    goOnline();
    machineCycle();

    // From index 5, the PMT tick reads B34 and shows only the offset alarms, though the pocket
    // flags are still set.
    EXPECT_EQ(poll.tick(rs, true).systemMessage, offsetHighBlock + offsetLowBlock);
    const PollOutcome back = poll.tick(rs, false);

    // The index was left at 0 by the PMT tick, so the next plain tick reads F18 and moves to 1.
    // The pocket flags set before reappear in its message.
    EXPECT_EQ(poll.PollIndex(), 1);
    EXPECT_EQ(back.systemMessage, pocketBlock(1) + pocketBlock(3));
    EXPECT_FALSE(back.alarmResetVisible);
}

// ---- the poll table's cycle -----------------------------------------------------------------

TEST_F(AlarmPollTest, FullCycleReadsEachAddressOnce) {
    goOnline();
    struct Tick {
        int index;
        std::vector<int> bytesRead;
        bool ended;
    };
    // F18 is bit 2 of byte 34, F38 and F34 bits 6 and 2 of byte 36; W628 is bytes 628-629.
    const std::vector<Tick> expected = {
        {1, {34}, false},
        {2, {36}, false},
        {3, {121}, false},
        {4, {628, 629}, false},
        {5, {36}, false},
        // B34 is read, but without the PMT window the tick ends there.
        {0, {34}, true},
        {1, {34}, false},
    };
    // Clearing the wire before each tick makes byteNumbersRead cover that tick alone.
    for (const Tick& want : expected) {
        port.clearWire();
        const PollOutcome outcome = poll.tick(rs, false);
        EXPECT_EQ(poll.PollIndex(), want.index);
        EXPECT_EQ(byteNumbersRead(), want.bytesRead) << "tick at index " << want.index;
        EXPECT_EQ(outcome.ended, want.ended) << "tick at index " << want.index;
    }
}

// Two plain ticks leave the index at 2, away from B34. Each PMT tick then reads B34 alone and puts
// the index back to 0.
TEST_F(AlarmPollTest, PmtWindowReadsOnlyB34EveryTick) {
    goOnline();
    poll.tick(rs, false);
    poll.tick(rs, false);
    for (int i = 0; i < 3; ++i) {
        port.clearWire();
        const PollOutcome outcome = poll.tick(rs, true);
        EXPECT_EQ(poll.PollIndex(), 0);
        EXPECT_EQ(byteNumbersRead(), std::vector<int>{34});
        EXPECT_FALSE(outcome.ended);
    }
}

// ---- OFFLINE and link failures ------------------------------------------------------------

TEST_F(AlarmPollTest, OfflineShowsTheOfflineTextsWithoutTouchingTheBoard) {
    struct Case {
        bool commError;
        std::string status;
    };
    for (const Case& c : {Case{false, "System Message:  Program is Currently OFFLINE"},
                          Case{true, "System Message:  Comm Fault with R6800"}}) {
        // CommError alone picks the OFFLINE status text here, since the program was never taken
        // ONLINE.
        rs.CommError = c.commError;
        const PollOutcome outcome = poll.tick(rs, false);

        EXPECT_FALSE(outcome.ended);
        EXPECT_EQ(outcome.systemMessage, "Set-up Program is Currently OFFLINE");
        EXPECT_EQ(outcome.statusLine, c.status);
        EXPECT_FALSE(outcome.alarmResetVisible);
        EXPECT_EQ(poll.PollIndex(), 0) << "the poll index moves only while ONLINE";
        EXPECT_EQ(board.bytesReceived(), 0u);
    }
}

TEST_F(AlarmPollTest, LinkFailureDuringTheReadChangesNothingAndFlagsOutliveOffline) {
    preset({{"W628", 5}});
    goOnline();
    machineCycle();
    // W628 = 5 raises pockets 1 and 3, which sit at flags 6 and 8.
    ASSERT_EQ(activeFlags(), (std::vector<int>{6, 8}));

    // The pockets clear on the board, but the board stops answering before W628 is read.
    preset({{"W628", 0}});
    while (poll.PollIndex() != 3) poll.tick(rs, false);
    board.faults().silent = true;
    prompter.answer(link::Answer::Cancel);
    // The silent board and the Cancel answer make this read fail. The flags keep their old values,
    // and the prompter shows one no-reply box.
    const PollOutcome failed = poll.tick(rs, false);

    EXPECT_TRUE(failed.ended);
    EXPECT_TRUE(rs.CommError);
    EXPECT_EQ(activeFlags(), (std::vector<int>{6, 8}));
    EXPECT_EQ(prompter.messages(), std::vector<link::Message>{noReplyBox()});

    // The screens take the program OFFLINE; the poll then reports the comm fault.
    rs.OnlineMode = false;
    rs.CloseRSComm();
    EXPECT_EQ(poll.tick(rs, false).statusLine, "System Message:  Comm Fault with R6800");

    // Back ONLINE the old pocket flags show until W628 is read again.
    board.faults().silent = false;
    goOnline();
    // The failed tick still advanced the index to 4, so this tick reads F34 and W628 is not read
    // again yet.
    const PollOutcome afterReopen = poll.tick(rs, false);
    EXPECT_EQ(poll.PollIndex(), 5);
    EXPECT_EQ(afterReopen.systemMessage, pocketBlock(1) + pocketBlock(3));
    while (poll.PollIndex() != 4) poll.tick(rs, false);
    EXPECT_TRUE(activeFlags().empty());
}

TEST_F(AlarmPollTest, KnownLinkErrorSkipsTheReadAndClearsThatAddressFlags) {
    preset({{"W628", 5}, {"F34", 1}});
    goOnline();
    machineCycle();
    // Known errors while still ONLINE keep the index moving but put nothing on the wire.
    rs.CommError = true;  // failed, not yet OFFLINE
    port.clearWire();

    PollOutcome outcome;
    while (poll.PollIndex() != 4) outcome = poll.tick(rs, false);

    EXPECT_TRUE(sent().empty()) << "a broken link must not be asked";
    EXPECT_FALSE(outcome.ended);
    EXPECT_EQ(activeFlags(), std::vector<int>{18}) << "F34 was not read since, so it stays set";
    EXPECT_EQ(outcome.systemMessage, warningBlock);
}

}  // namespace
}  // namespace varnox::testing
