// Comparing a group between the simulated board and the working set-up, and applying the
// user's choices.
#include "core/BoardComparison.h"

#include <map>

#include "../support/LinkFixture.h"
#include "sim/LimitSwitch.h"

namespace varnox::testing {
namespace {

using core::ComparedGroup;
using core::CompareStatus;
using core::ComparisonOutcome;
using core::RowAction;
using Statuses = std::map<std::string, CompareStatus>;

// Asks to cancel once `cancelAfter` steps have passed.
class CountingProgress final : public core::Progress {
public:
    // setMaximum sets value back to zero, so value counts only the steps since the last maximum.
    // That lets a test check that value equals maximum when the reading has run to its end.
    int maximum = -1;
    int value = 0;
    std::optional<int> cancelAfter;

    void setLabel(const std::string&) override {}
    void setMaximum(int m) override {
        maximum = m;
        value = 0;
    }
    void advance(int steps) override { value += steps; }
    // Cancellation is asked for only when cancelAfter is set and value has reached it. With
    // cancelAfter at 10, the tenth step makes this and every later call return true, so a
    // comparison that checks before each row stops with ten rows.
    bool cancelRequested() const override { return cancelAfter && value >= *cancelAfter; }
};

// A cell that will not change: whatever the PC writes, it goes back to its value.
class StuckCell final : public sim::BoardObserver {
public:
    StuckCell(sim::Board& board, std::uint16_t address, std::uint8_t value)
        : m_board(board), m_address(address), m_value(value) {}
    void catchUp() override {}
    // Only a write to m_address is undone, and other addresses are left as written. Setting the
    // cell to m_value after each write means a read-back of that address always returns m_value;
    // address 58 names the cell "B58".
    void written(std::uint16_t address) override {
        if (address == m_address)
            m_board.memory().setCell("B" + std::to_string(m_address), m_value);
    }

private:
    // The board is held by reference, so the observer must be detached from the board before this
    // object goes out of scope.
    sim::Board& m_board;
    std::uint16_t m_address;
    std::uint8_t m_value;
};

class Compare : public LinkFixture {
protected:
    // The limit switch sits on the fixture's board and clock, so tests can set its values directly
    // and then see them through the comparison.
    sim::LimitSwitch pls{board, clock};
    CountingProgress progress;
    core::SetupDocument document;
    // Members are built in declaration order, so progress already exists when the comparison takes
    // it along with the fixture's link, prompter and events.
    core::BoardComparison comparison{rs, prompter, events, progress};

    // The board holds what the working set-up holds.
    void SetUp() override {
        // Every parameter cell from row 0 to LastParam inclusive is copied from the current
        // set-up. Each comparison therefore starts with all parameter rows Equal, and a test
        // changes only the cells it checks.
        goOnline();
        for (int row = 0; row <= core::LastParam; ++row) {
            board.memory().setCell(core::parameterAddress(row),
                                   document.CurrentSetup().ParamValue[row]);
        }
    }

    core::Comparison compare(ComparedGroup group) {
        // The default set-up is passed as well, and it supplies each row's defaultValue, such as
        // the 1 shown for B4050.
        return comparison.compare(group, document.CurrentSetup(), document.DefaultSetup());
    }

    // Only rows whose status is not Equal are kept, keyed by row key. One map then states which
    // rows differ and how, and an empty map means every row agreed.
    static Statuses notEqual(const core::Comparison& compared) {
        Statuses statuses;
        for (const core::ComparedRow& row : compared.rows) {
            if (row.status != CompareStatus::Equal) statuses[row.key] = row.status;
        }
        return statuses;
    }

    // A reference is returned so a test can set a row's action before apply. An unknown key
    // throws, which fails the test rather than acting on some other row.
    static core::ComparedRow& rowOf(core::Comparison& compared, const std::string& key) {
        for (core::ComparedRow& row : compared.rows) {
            if (row.key == key) return row;
        }
        throw std::out_of_range("no row " + key);
    }
};

TEST_F(Compare, TwoChangedCellsAreTheOnlyRowsThatDiffer) {
    // Both cells get values that differ from the set-up (W1108's set-up value is 0), so exactly
    // these two rows should come back as Differs.
    board.memory().setCell("W1108", 17);
    board.memory().setCell("B4050", 9);

    core::Comparison compared = compare(ComparedGroup::Prog);

    EXPECT_EQ(compared.outcome, ComparisonOutcome::Compared);
    EXPECT_EQ(compared.rows.size(), 48u) << "PROG compares the rows its upload reads";
    EXPECT_EQ(notEqual(compared),
              (Statuses{{"W1108", CompareStatus::Differs}, {"B4050", CompareStatus::Differs}}));
    const core::ComparedRow& pocket = rowOf(compared, "W1108");
    EXPECT_EQ(pocket.name, "Current shift rejects per pocket #1");
    EXPECT_EQ(pocket.board, 17);
    EXPECT_EQ(pocket.setup, 0);
    EXPECT_EQ(rowOf(compared, "B4050").defaultValue, 1);
    EXPECT_FALSE(rowOf(compared, "W1020").writable) << "a download never writes rows 0-11";
    // The reading reports a step for each row it reads, so value reaching maximum shows it ran
    // through the whole group.
    EXPECT_EQ(progress.value, progress.maximum);
    EXPECT_FALSE(compared.allEqual());
    // The cable is already on the right port here, so no box is shown.
    EXPECT_TRUE(prompter.shown().empty());
}

// A read that fails on a link that goes on is marked, and the next row is read; a value the
// parameter cannot hold is out of range even where set-up and board agree.
TEST_F(Compare, AFailedReadAndAValueOutOfRangeAreMarked) {
    board.setCable(sim::Cable::Cal);
    board.memory().setCell("B69", 200);  // desired good can PMT value, 15-35
    board.memory().setCell("B54", 9);    // PMT input sensitivity, 0-7
    document.setParameter(56, 9);
    // The mode select and the CAL PORT's cell take four bytes, the bit of row 45 two; the
    // wrong echo falls on row 46's high byte.
    board.faults().wrongEchoOn = board.bytesReceived() + 4 + 2 + 1;

    const core::Comparison compared = compare(ComparedGroup::Cal);

    EXPECT_EQ(compared.outcome, ComparisonOutcome::Compared);
    EXPECT_EQ(compared.rows.size(), 30u);
    // The bad echo spoils one read and the link goes on. Only B56 is ReadFailed, and the group
    // still yields all 30 rows.
    EXPECT_EQ(notEqual(compared), (Statuses{{"B56", CompareStatus::ReadFailed},
                                            {"B69", CompareStatus::OutOfRange},
                                            {"B54", CompareStatus::OutOfRange}}));
    EXPECT_EQ(core::statusText(CompareStatus::ReadFailed), "board read failed");
}

TEST_F(Compare, ApplyWritesOneRowTakesAnotherAndThenAllIsEqual) {
    board.memory().setCell("W1108", 17);
    board.memory().setCell("B4050", 9);
    // Set-up row 77 and board cell B4011 are both given 12, and the final allEqual check then
    // needs every row of the group to agree after apply.
    document.setParameter(77, 12);
    board.memory().setCell("B4011", 12);
    std::vector<core::SetupChange> changes;
    document.addObserver([&](core::SetupChange change) { changes.push_back(change); });
    core::Comparison compared = compare(ComparedGroup::Prog);
    // Write sends the set-up's value to the board, and Take copies the board's value into the
    // set-up.
    rowOf(compared, "B4050").action = RowAction::Write;
    rowOf(compared, "W1108").action = RowAction::Take;

    const core::ApplyReport report = comparison.apply(compared, document);

    EXPECT_EQ(report.written, 1);
    EXPECT_EQ(report.taken, 1);
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    EXPECT_EQ(board.memory().cell("B4050"), 1) << "the set-up's value did not reach the board";
    EXPECT_EQ(document.CurrentSetup().ParamValue[14], 17) << "the board's value was not taken";
    // Exactly one Edited change reaches the document's observers for the whole apply.
    EXPECT_EQ(changes, std::vector<core::SetupChange>{core::SetupChange::Edited});
    EXPECT_TRUE(document.isModified());
    EXPECT_TRUE(compare(ComparedGroup::Prog).allEqual());
}

TEST_F(Compare, AWriteTheBoardDoesNotKeepIsNamedWithBothValues) {
    board.setCable(sim::Cable::Cal);
    // The stuck cell undoes every write to address 58 and leaves 75 in it. The set-up holds 90, so
    // apply writes 90, reads back 75 and reports the row by name with both values.
    StuckCell stuck(board, 58, 75);
    board.setObserver(&stuck);
    board.memory().setCell("B58", 75);
    document.setParameter(54, 90);
    core::Comparison compared = compare(ComparedGroup::Cal);
    rowOf(compared, "B58").action = RowAction::Write;

    const core::ApplyReport report = comparison.apply(compared, document);
    // The observer is detached here, before the StuckCell on the stack is destroyed.
    board.setObserver(nullptr);

    EXPECT_EQ(report.problems,
              std::vector<std::string>{"Leaker reject threshold: wrote 90, read back 75"});
}

TEST_F(Compare, CancelStopsTheReadingAtTheNextRow) {
    // Ten steps are allowed, so ten rows are read before the cancel takes effect.
    progress.cancelAfter = 10;

    const core::Comparison compared = compare(ComparedGroup::Prog);

    EXPECT_EQ(compared.outcome, ComparisonOutcome::Cancelled);
    EXPECT_EQ(compared.rows.size(), 10u);
    EXPECT_FALSE(compared.allEqual()) << "a comparison cut short cannot vouch for the group";
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(Compare, AWrongCableThatIsNotMovedReadsNothing) {
    board.setCable(sim::Cable::Cal);
    // Cancel at the connect-cable box ends the comparison before any row is read.
    prompter.answer(link::Answer::Cancel);

    const core::Comparison compared = compare(ComparedGroup::LimitSwitch);

    EXPECT_EQ(compared.outcome, ComparisonOutcome::CableRefused);
    EXPECT_TRUE(compared.rows.empty());
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages()[0].text, "Connect Cable to PROG PORT of R6830");
}

TEST_F(Compare, ALinkFailureEndsTheReadingAsFailed) {
    board.faults().silentAfter = board.bytesReceived() + 2 * 2 + 2 + 10 * 4;  // mid row 10
    prompter.answer(link::Answer::Cancel);                                    // the no-reply box

    const core::Comparison compared = compare(ComparedGroup::Prog);

    EXPECT_EQ(compared.outcome, ComparisonOutcome::LinkFailed);
    // The row cut by the silence is still returned, so rows 0 to 10 make eleven rows, the last of
    // them ReadFailed, and the outcome is LinkFailed rather than Compared.
    ASSERT_EQ(compared.rows.size(), 11u);
    EXPECT_EQ(compared.rows.back().status, CompareStatus::ReadFailed);
}

TEST_F(Compare, AnAdapterPulledOutEndsTheReadingAsFailedWithoutABox) {
    // With no question asked on device loss, the unplugged adapter ends the reading without any
    // box.
    rs.setAskOnDeviceLoss(false);
    port.unplugAfter(2 * 2 + 2 + 10 * 4);  // mid row 10

    const core::Comparison compared = compare(ComparedGroup::Prog);

    EXPECT_EQ(compared.outcome, ComparisonOutcome::LinkFailed);
    ASSERT_EQ(compared.rows.size(), 11u);
    EXPECT_EQ(compared.rows.back().status, CompareStatus::ReadFailed);
    EXPECT_TRUE(prompter.shown().empty());
}

// The configuration and the scale factor go to the board together, a channel's two points
// too: the values not chosen go back as the board had them.
TEST_F(Compare, TheLimitSwitchIsComparedAndWrittenInTheUnitsTheBoardTakes) {
    core::Comparison first = compare(ComparedGroup::LimitSwitch);
    // Writing every row first makes the board match the set-up, so the later changes are the only
    // differences.
    for (core::ComparedRow& row : first.rows) row.action = RowAction::Write;
    ASSERT_TRUE(comparison.apply(first, document).problems.empty());
    pls.setScaleFactor(720);
    pls.setConfig(2, 30);  // advance of channel 0
    pls.setOffset(44);
    pls.setSingleSetpoint(3, 100, 200);
    document.setSetpoint(11, 250);  // channel 3 OFF
    document.setAdvance(1, 7);

    core::Comparison compared = compare(ComparedGroup::LimitSwitch);
    EXPECT_EQ(notEqual(compared), (Statuses{{"scale", CompareStatus::Differs},
                                            {"advance0", CompareStatus::Differs},
                                            {"advance1", CompareStatus::Differs},
                                            {"offset", CompareStatus::Differs},
                                            {"on3", CompareStatus::Differs},
                                            {"off3", CompareStatus::Differs}}));
    // Of the six rows that differ, two are written and two are taken; scale and advance0 are left
    // without an action.
    rowOf(compared, "advance1").action = RowAction::Write;
    rowOf(compared, "off3").action = RowAction::Write;
    rowOf(compared, "offset").action = RowAction::Take;
    rowOf(compared, "on3").action = RowAction::Take;
    const core::ApplyReport report = comparison.apply(compared, document);

    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    // The scale factor goes to the board together with the configuration, yet the 720 the user did
    // not choose is put back as the board had it.
    EXPECT_EQ(pls.scaleFactor(), 720) << "a scale factor not chosen was overwritten";
    // Config slot 2 keeps the board's 30 for advance0, and slot 3 receives the written 7 for
    // advance1.
    EXPECT_EQ(pls.config()[2], 30);
    EXPECT_EQ(pls.config()[3], 7);
    // Channel 3's OFF is written as 250, while its ON keeps the board's 100 because on3 was taken.
    EXPECT_EQ(pls.describeChannel(3), "ch3 single on=100 off=250");
    EXPECT_EQ(document.CurrentSetup().PlsOffset, 44);
    EXPECT_EQ(document.CurrentSetup().Setpoint[3], 100);
    // Only the two rows left without an action still differ.
    EXPECT_EQ(notEqual(compare(ComparedGroup::LimitSwitch)),
              (Statuses{{"scale", CompareStatus::Differs}, {"advance0", CompareStatus::Differs}}));
}

TEST_F(Compare, TheOffsetIsWrittenAsItIs) {
    pls.setOffset(44);
    document.setPlsOffset(12);
    core::Comparison compared = compare(ComparedGroup::LimitSwitch);
    rowOf(compared, "offset").action = RowAction::Write;

    const core::ApplyReport report = comparison.apply(compared, document);

    EXPECT_EQ(report.written, 1);
    // The offset 12 reaches the board unchanged.
    EXPECT_EQ(pls.offset(), 12);
}

}  // namespace
}  // namespace varnox::testing
