// Faults a test can switch on to see how the PC side copes with a misbehaving board.
#include <gtest/gtest.h>

#include <vector>

#include "sim/Board.h"

namespace varnox::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

class BoardFault : public ::testing::Test {
protected:
    Board board;

    // The answers to each byte in turn, one entry per byte sent.
    std::vector<Bytes> send(const Bytes& bytes) {
        std::vector<Bytes> answers;
        for (std::uint8_t b : bytes) answers.push_back(board.receive(b));
        return answers;
    }
};

TEST_F(BoardFault, SilentBoardNeitherAnswersNorActsButCountsWhatItHears) {
    board.faults().silent = true;
    EXPECT_EQ(send({0xFF, 0x01}), (std::vector<Bytes>{{}, {}}));
    EXPECT_EQ(board.bytesReceived(), 2u);

    // It hung before taking the attention, so it still waits for one.
    board.faults().silent = false;
    EXPECT_EQ(send({0x01, 0xFF}), (std::vector<Bytes>{{}, {0x55}}));
}

TEST_F(BoardFault, SilentAfterAnswersOnlyTheFirstBytes) {
    board.faults().silentAfter = 3;
    EXPECT_EQ(send({0xFF, 0x01, 0x00, 0x05, 0xFF}),
              (std::vector<Bytes>{{0x55}, {0x55}, {0x00}, {}, {}}));
}

TEST_F(BoardFault, SilentAfterZeroNeverAnswers) {
    board.faults().silentAfter = 0;
    EXPECT_EQ(send({0xFF}), std::vector<Bytes>{{}});
}

TEST_F(BoardFault, WrongEchoCorruptsOnlyTheAnswerToThatByteOfTheBoardsLife) {
    send({0xFF, 0x01});
    board.faults().wrongEchoOn = 5;
    EXPECT_EQ(send({0x02, 0x4B, 0x02, 0x4B}), (std::vector<Bytes>{{0x02}, {0x00}, {0x03}, {0x00}}));
    // The count has passed it, so it never strikes again.
    EXPECT_EQ(send({0x02, 0x4B}), (std::vector<Bytes>{{0x02}, {0x00}}));
}

TEST_F(BoardFault, WrongEchoOnAnUnansweredByteCorruptsNothing) {
    board.faults().wrongEchoOn = 1;
    EXPECT_EQ(send({0x01, 0xFF, 0x01}), (std::vector<Bytes>{{}, {0x55}, {0x55}}));
}

TEST_F(BoardFault, RefusedAttentionLeavesTheBoardWaitingForAttention) {
    board.faults().attentionReply = 0x00;
    EXPECT_EQ(send({0xFF, 0x01}), (std::vector<Bytes>{{0x00}, {}}));

    board.faults().attentionReply.reset();
    EXPECT_EQ(send({0xFF, 0x01}), (std::vector<Bytes>{{0x55}, {0x55}}));
}

TEST_F(BoardFault, RefusedAttentionInsideAModeStillLeavesTheMode) {
    send({0xFF, 0x02});
    board.faults().attentionReply = 0x54;
    // The address high byte would be echoed in write mode; the board waits for attention.
    EXPECT_EQ(send({0xFF, 0x01}), (std::vector<Bytes>{{0x54}, {}}));
}

TEST_F(BoardFault, LogShowsTheCorruptedByteAsItLeavesTheBoard) {
    Bytes out;
    board.setLog([&out](Direction d, std::uint8_t b) {
        if (d == Direction::FromBoard) out.push_back(b);
    });
    board.faults().wrongEchoOn = 1;
    send({0xFF});
    EXPECT_EQ(out, Bytes{0x54});
}

}  // namespace
}  // namespace varnox::sim
