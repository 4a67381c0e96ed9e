// The board's firmware revision and fault code.
#include "../support/LinkFixture.h"

namespace varnox::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

class BoardIdentity : public LinkFixture {
protected:
    // The board stops answering and the user gives up on it.
    void failTheLink() {
        // Cancel answers the no-reply box, so the failed read gives up at once and does not wait
        // on a board that stays silent.
        board.faults().silent = true;
        prompter.answer(link::Answer::Cancel);
    }
};

TEST_F(BoardIdentity, FirmwareRevisionIsMinusOneWithoutABoardAndNeverTouchesThePort) {
    board.memory().setCell("B8159", 23);
    // Offline, the call returns -1 before it builds any request.
    EXPECT_EQ(rs.FirmwareRev(), -1) << "offline";
    EXPECT_TRUE(sent().empty());

    goOnline();
    EXPECT_EQ(rs.FirmwareRev(), 23);
    // One request goes out for the revision cell, and its single reply byte is the result.
    EXPECT_EQ(sent(), (Bytes{0xFF, 0x01, 0x1F, 0xDF}));

    port.clearWire();
    // Setting the flag directly puts the link in its failed state, so the read is refused before
    // it touches the port.
    rs.CommError = true;
    EXPECT_EQ(rs.FirmwareRev(), -1) << "after a link failure";
    EXPECT_TRUE(sent().empty());
}

TEST_F(BoardIdentity, FaultCodeIsReadWhateverTheModeSays) {
    board.memory().setCell("B8176", 0x45);
    goOnline();
    // Turning OnlineMode off after connecting does not stop FaultCode from asking the board.
    rs.OnlineMode = false;

    EXPECT_EQ(rs.FaultCode(), 0x45);
    EXPECT_EQ(sent(), (Bytes{0xFF, 0x01, 0x1F, 0xF0}));
}

TEST_F(BoardIdentity, AFailedReadIsNoRevisionAndNoFault) {
    board.memory().setCell("B8159", 23);
    board.memory().setCell("B8176", 0x45);
    goOnline();
    failTheLink();

    EXPECT_EQ(rs.FirmwareRev(), -1) << "a revision of 0 would pass for the board's answer";
    // A failed fault read falls back to 0, unlike the revision's -1.
    EXPECT_EQ(rs.FaultCode(), 0);
    EXPECT_EQ(prompter.messages(), std::vector<link::Message>{noReplyBox()});
}

}  // namespace
}  // namespace varnox::testing
