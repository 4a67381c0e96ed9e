// The target board's status over the simulated board: the first pass's codes, texts and
// identity, the settings poll, a link that fails mid-pass, Reset Faults and the clock writes.
#include "core/TargetBoardStatus.h"

#include "../support/LinkFixture.h"
#include "tests/support/WireDecoding.h"

namespace varnox::testing {
namespace {

using core::TargetBoardStatus;
using Step = TargetBoardStatus::Step;
using Writes = std::vector<std::pair<int, int>>;

// The cells a first pass reads, in order: the six codes, then the identity area.
std::vector<int> firstPassReads(bool slotBoard) {
    // The order is current fault 8176, last fault 8177, slot 8175, 8177 again, current comm 8179
    // and last comm 8178. Then come the ten identity bytes: seven name bytes, a padding byte, the
    // checksum at 61432 and the revision at 61433.
    std::vector<int> reads{8176, 8177, 8175, 8177, 8179, 8178};
    if (slotBoard) reads.push_back(8175);
    for (int byte = 61424; byte <= 61433; ++byte) reads.push_back(byte);
    return reads;
}

class TargetBoardStatusTest : public LinkFixture {
protected:
    // Places is rooted in the temp folder, so the code-text files come from its Support folder.
    TargetBoardStatus status{rs, prompter, core::Places::portable(folder.path())};

    TargetBoardStatusTest() {
        // 0A appears twice, as "0A" and "0a". The test expects the later entry's text, and the
        // quoted field keeps its comma.
        writeFile(folder.path() / "Support/FaultErrCodes.txt",
                  "0A,Ten fault\r\n0a,\"Ten fault, last entry\"\r\n42,Cable fault\r\n");
        writeFile(folder.path() / "Support/CommErrCodes.txt", "03,Comm three\r\n");
    }

    void setCells(std::initializer_list<std::pair<const char*, int>> cells) {
        for (const auto& [cell, value] : cells) ASSERT_TRUE(board.memory().setCell(cell, value));
    }
    // Steps to the end of the first pass; the kinds of step it took.
    std::vector<Step::Kind> firstPass() {
        std::vector<Step::Kind> kinds;
        // The guard caps a pass at 100 steps, so a pass that never finishes ends the loop rather
        // than hanging.
        for (int guard = 0; guard < 100; ++guard) {
            kinds.push_back(status.step().kind);
            if (kinds.back() == Step::FirstPassDone) break;
        }
        return kinds;
    }
    // The bytes sent are decoded into the cell addresses that were read.
    std::vector<int> reads() const { return readBytes(sent()); }
};

TEST(CorrectiveAction, ChosenByTheLastFaultsValue) {
    const std::pair<int, const char*> cases[] = {
        {0, "None"},
        {1, "Replace CO-CPU board at \"CO-CPU Slot\""},
        {63, "Replace CO-CPU board"},
        {64, "Reset fault and try again."},
        {0x42, "Verify connection of cable between computer \"COM\" port"},
        {0x45, "User program executed an xcall09()"},
        {0x5C, "Program is invalid."},
        {0x5D, "Program is invalid."},
        {122, "Reset fault and try again."},
        {123, "None"},
        {255, "None"},
    };
    // rfind(begins, 0) == 0 checks for a prefix. The cases mark range edges: 1 to 63 and 64 to 122
    // differ, 123 and above give "None", and 0x42, 0x45, 0x5C and 0x5D have texts of their own.
    for (const auto& [value, begins] : cases) {
        EXPECT_EQ(core::correctiveAction(value).rfind(begins, 0), 0u)
            << value << ": " << core::correctiveAction(value);
    }
}

TEST_F(TargetBoardStatusTest, FirstPassReadsCodesTextsAndIdentityThenPollsTheRows) {
    setCells({{"B8176", 10}, {"B8177", 0x45}, {"B8175", 7}, {"B8179", 3}, {"B8178", 4}});
    const std::string name = "CANTEST";
    // The seven name bytes fill 61424 to 61430; 61431 is left as padding.
    for (int i = 0; i < 7; ++i) board.memory().setByte(std::uint16_t(61424 + i), name[i]);
    setCells({{"B61432", 180}, {"B61433", 3}, {"B8180", 5}, {"B8191", 6}, {"B43017", 7}});
    // Board type '2' makes the pass read the slot a second time, as firstPassReads(true) shows.
    status.setBoardType('2');
    goOnline();

    const auto kinds = firstPass();
    // The pass takes 18 steps and ends with FirstPassDone; the seventh step looks up the code
    // texts.
    ASSERT_EQ(kinds.size(), 18u);
    EXPECT_EQ(kinds.front(), Step::CodeRead);
    EXPECT_EQ(kinds[6], Step::CodeTextsLooked);
    EXPECT_EQ(reads(), firstPassReads(true));

    // Codes are shown as two upper-case hex digits: 10 becomes "0A" and 0x45 becomes "45".
    EXPECT_EQ(status.code(TargetBoardStatus::CurrentFault), "0A");
    EXPECT_EQ(status.code(TargetBoardStatus::LastFault), "45");
    EXPECT_EQ(status.codeText(TargetBoardStatus::CurrentFault), "Ten fault, last entry");
    EXPECT_EQ(status.codeText(TargetBoardStatus::LastFault), "") << "the file has no 45";
    EXPECT_EQ(status.codeText(TargetBoardStatus::CurrentComm), "Comm three");
    EXPECT_EQ(status.codeText(TargetBoardStatus::LastComm), "");
    EXPECT_EQ(status.faultSlot(), "7");
    EXPECT_EQ(status.correctiveText().rfind("User program executed", 0), 0u);
    EXPECT_TRUE(status.resetAllowed());
    EXPECT_EQ(status.identityName(), "CANTEST") << "the padding byte is no part of the name";
    EXPECT_EQ(status.identity().checksumText(), "180");
    EXPECT_EQ(status.identity().revisionText(), "3");

    // The poll: one row a step, in row order, round and round.
    port.clearWire();
    std::vector<std::optional<long long>> values;
    // RowCount + 1 steps make the last step wrap back to row 0. The expected list has nine reads,
    // ending at 8180 again.
    for (int i = 0; i < TargetBoardStatus::RowCount + 1; ++i) {
        const Step step = status.step();
        ASSERT_EQ(step.kind, Step::RowRead);
        EXPECT_EQ(step.index, i % TargetBoardStatus::RowCount);
        values.push_back(step.value);
    }
    EXPECT_EQ(reads(),
              (std::vector<int>{8180, 8191, 43012, 43010, 43008, 43016, 43015, 43017, 8180}));
    // Row 0 is B8180 = 5, row 1 is B8191 = 6 and row 7 is B43017 = 7.
    EXPECT_EQ(values[0], 5);
    EXPECT_EQ(values[1], 6);
    EXPECT_EQ(values[7], 7);
}

TEST_F(TargetBoardStatusTest, AllCodesZeroButTheSlotAllowNoReset) {
    // Only the slot is non-zero, so there is nothing to reset and the advice is "None". With no
    // board type set, the slot is read once.
    setCells({{"B8175", 5}});
    goOnline();
    firstPass();
    EXPECT_FALSE(status.resetAllowed());
    EXPECT_EQ(status.correctiveText(), "None");
    EXPECT_EQ(reads(), firstPassReads(false)) << "only a CO-CPU board reads its slot again";
}

// The board falls silent after the first code: the pass runs to its end without touching
// the port again, every later code reads as 42H with the cable advice, and only then is the
// link reported lost; offline the status is shown once, then idles.
TEST_F(TargetBoardStatusTest, LinkFailureMidPassGivesTheCableAdviceThenOffline) {
    setCells({{"B8176", 10}});
    goOnline();
    // The first code reads normally. The board then falls silent, and Cancel answers the no-reply
    // box.
    EXPECT_EQ(status.step().kind, Step::CodeRead);
    board.faults().silent = true;
    prompter.answer(link::Answer::Cancel);
    EXPECT_EQ(status.step().kind, Step::CodeRead);
    ASSERT_TRUE(rs.CommError);
    EXPECT_FALSE(status.linkLost()) << "a first pass under way runs to its end";
    port.clearWire();

    std::vector<Step::Kind> kinds = firstPass();
    EXPECT_EQ(kinds.back(), Step::FirstPassDone);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(status.code(TargetBoardStatus::CurrentFault), "0A");
    // Codes left unread take 42H, which the code file maps to "Cable fault".
    EXPECT_EQ(status.code(TargetBoardStatus::LastComm), "42");
    EXPECT_EQ(status.codeText(TargetBoardStatus::LastFault), "Cable fault");
    EXPECT_EQ(status.correctiveText().rfind("Verify connection of cable", 0), 0u);
    // The identity was never read, so its bytes stay empty.
    EXPECT_FALSE(status.identity().bytes[0].has_value());

    EXPECT_TRUE(status.linkLost());
    rs.OnlineMode = false;
    // Offline, the next step reports WentOffline once, then steps idle and the lost-link flag
    // clears.
    EXPECT_EQ(status.step().kind, Step::WentOffline);
    EXPECT_FALSE(status.resetAllowed()) << "no reset without a link";
    EXPECT_EQ(status.step().kind, Step::Idle);
    EXPECT_FALSE(status.linkLost());
}

TEST_F(TargetBoardStatusTest, ADamagedCodeFileIsReportedOnceAndKeepsTheTextsBeforeTheDamage) {
    // The last line "0B" has no text field. The text before it is kept, and the damage is reported
    // in one message.
    writeFile(folder.path() / "Support/FaultErrCodes.txt", "0A,Ten fault\r\n0B");
    setCells({{"B8176", 10}});
    goOnline();
    prompter.answer(link::Answer::Ok);
    firstPass();
    EXPECT_EQ(status.codeText(TargetBoardStatus::CurrentFault), "Ten fault");
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages()[0].title, "TargetBoard FirstPass");

    // After a restart, the same damaged file is read again but not reported a second time.
    status.restart();
    firstPass();
    EXPECT_EQ(prompter.messages().size(), 1u) << "the same damaged file is not told twice";
}

TEST_F(TargetBoardStatusTest, ResetFaultsAsksThenWritesTheCodesLastCommErrorFirst) {
    setCells({{"B8176", 10}, {"B8177", 10}, {"B8178", 4}, {"B8179", 3}});
    goOnline();
    firstPass();
    port.clearWire();

    prompter.answer(link::Answer::No);
    // Declining sends nothing and leaves the reset allowed. The prompt offers Yes, No and Cancel.
    EXPECT_EQ(status.resetFaults(), TargetBoardStatus::ResetOutcome::Declined);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(status.resetAllowed());
    EXPECT_EQ(prompter.messages().back(),
              (link::Message{"Target Board will be reinitialized.\r\n\r\nDo you wish to continue?",
                             "WARNING - Fault Code Reset!", link::Icon::Critical,
                             link::Buttons::YesNoCancel}));

    prompter.answer(link::Answer::Yes);
    EXPECT_EQ(status.resetFaults(), TargetBoardStatus::ResetOutcome::Reset);
    // Zeros are written last comm, current comm, last fault, current fault: 8178, 8179, 8177, then
    // 8176.
    EXPECT_EQ(writtenBytes(sent()), (Writes{{8178, 0}, {8179, 0}, {8177, 0}, {8176, 0}}));
    EXPECT_FALSE(status.resetAllowed());
    // The next step reads the new codes.
    const Step next = status.step();
    EXPECT_TRUE(next.passBegan);
    EXPECT_EQ(next.kind, Step::CodeRead);
    firstPass();
    EXPECT_EQ(status.code(TargetBoardStatus::CurrentFault), "00");

    rs.OnlineMode = false;
    port.clearWire();
    prompter.answer(link::Answer::Yes);
    // Offline the outcome is Offline even with Yes ready, and nothing is sent.
    EXPECT_EQ(status.resetFaults(), TargetBoardStatus::ResetOutcome::Offline);
    EXPECT_TRUE(sent().empty());
}

// The writes take the given moment, whatever the PC's clock says meanwhile.
TEST_F(TargetBoardStatusTest, ClockWritesTakeTheGivenTimeAndOnlyOnline) {
    const core::PcDateTime now{2007, 3, 2, 9, 59, 58};
    status.setDate(now);
    status.setTime(now);
    // Neither write sends anything while offline.
    EXPECT_TRUE(sent().empty()) << "offline";

    goOnline();
    status.setDate(now);
    status.setTime(now);
    // Month 3 goes to 43016, day 2 to 43015, the year as 7 to 43017, then hour, minute and second
    // to 43012, 43010 and 43008.
    EXPECT_EQ(writtenBytes(sent()),
              (Writes{{43016, 3}, {43015, 2}, {43017, 7}, {43012, 9}, {43010, 59}, {43008, 58}}));
}

// The command line reads a code at once: a failed read is no code, not code 0.
TEST_F(TargetBoardStatusTest, ACodeReadAtOnceTellsAFailedReadFromZero) {
    setCells({{"B8179", 3}});
    goOnline();
    EXPECT_EQ(status.readCode(TargetBoardStatus::CurrentComm), 3);
    // A cell holding 0 reads as a real 0, not as no value.
    EXPECT_EQ(status.readCode(TargetBoardStatus::CurrentFault), 0);
    ASSERT_NE(status.commText(3), nullptr);
    EXPECT_EQ(*status.commText(3), "Comm three");
    // commText returns a pointer to the file's text, or nullptr for a code the file lacks.
    EXPECT_EQ(status.commText(4), nullptr);

    board.faults().silent = true;
    prompter.answer(link::Answer::Cancel);
    // A read that fails gives nullopt instead of 0.
    EXPECT_EQ(status.readCode(TargetBoardStatus::LastComm), std::nullopt);
}

}  // namespace
}  // namespace varnox::testing
