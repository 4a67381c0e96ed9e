// Commands read from a descriptor, as varnox-board reads its standard input.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "sim/ControlChannel.h"

namespace varnox::sim {
namespace {

class ControlChannelTest : public ::testing::Test {
protected:
    Board board;
    BoardControl control{board};
    int commands[2] = {-1, -1};
    int answers[2] = {-1, -1};
    std::unique_ptr<ControlChannel> channel;

    void SetUp() override {
        ASSERT_EQ(pipe2(commands, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(answers, O_CLOEXEC | O_NONBLOCK), 0);
        channel = std::make_unique<ControlChannel>(control, commands[0], answers[1]);
    }
    void TearDown() override {
        for (int fd : {commands[0], commands[1], answers[0], answers[1]}) {
            if (fd >= 0) close(fd);
        }
    }

    void send(const std::string& text) {
        ASSERT_EQ(write(commands[1], text.data(), text.size()), ssize_t(text.size()));
    }

    // Lets the channel read for as long as its input is ready, as the server's ppoll() would,
    // and returns what it answered. A channel that never gave up an ended input would be ready
    // for ever, hence the bound.
    std::string pump() {
        pollfd in{channel->input(), POLLIN, 0};
        for (int reads = 0; reads < 100 && channel->input() >= 0 && poll(&in, 1, 0) == 1; ++reads) {
            channel->readAvailable();
        }
        std::string text;
        char buffer[4096];
        for (ssize_t got; (got = read(answers[0], buffer, sizeof buffer)) > 0;) {
            text.append(buffer, std::size_t(got));
        }
        return text;
    }
};

TEST_F(ControlChannelTest, AnswersEachLineOnceItIsWhole) {
    send("set W1=5\nget W");
    EXPECT_EQ(pump(), "ok\n");
    send("1\n\nhelp");
    EXPECT_EQ(pump(), "5\n");
    EXPECT_EQ(channel->input(), commands[0]);
}

TEST_F(ControlChannelTest, DropsALineLongerThanFourKibibytesAndCarriesOn) {
    send(std::string(5000, 'x') + "\nget W1" + std::string(4090, ' ') + "\n");
    EXPECT_EQ(pump(), "error: line longer than 4096 bytes\n0\n");
}

TEST_F(ControlChannelTest, AtEndOfInputRunsTheUnfinishedLastLineAndStopsReading) {
    send("cable cal");
    close(commands[1]);
    commands[1] = -1;
    EXPECT_EQ(pump(), "ok\n");
    EXPECT_EQ(board.cable(), Cable::Cal);
    // -1 drops the input from the server's ppoll(), which would otherwise report the end of
    // input again at once, for ever.
    EXPECT_EQ(channel->input(), -1);
}

}  // namespace
}  // namespace varnox::sim
