// The DF1 link model behind the simulated board: a working link's cells, the counters of a
// live PLC link, and the injected link layer errors.
#include <gtest/gtest.h>

#include "ProtocolClient.h"

#include "sim/Df1Link.h"

namespace varnox::sim {
namespace {

using namespace std::chrono_literals;

class Df1LinkTest : public ::testing::Test {
protected:
    Df1LinkTest() {
        addDf1Commands(control, df1);
        Df1Link::presetWorkingLink(board.memory());
    }

    std::int64_t cell(std::string_view address) const { return *board.memory().cell(address); }
    void set(std::string_view address, std::int64_t value) {
        ASSERT_TRUE(board.memory().setCell(address, value)) << address;
    }
    // Time passes; the board catches up as it would when next looked at.
    void run(link::Duration time) {
        clock.advanceBy(time);
        board.catchUp();
    }
    // The counters and the transaction's kind, as the PC reads them.
    std::vector<std::int64_t> traffic() const {
        return {cell("W4016"), cell("W4304"), cell("B4026"), cell("B4014")};
    }

    Board board;
    link::ManualClock clock;
    Df1Link df1{board, clock};
    BoardControl control{board};
};

TEST_F(Df1LinkTest, PresetIsAWorkingLinkThePcReadsOnTheProgPort) {
    ProtocolClient pc(board);
    EXPECT_EQ(pc.read(595), 170);
    EXPECT_EQ(cell("F152"), 1);
    EXPECT_EQ(cell("B4023"), 2);  // configured
    EXPECT_EQ(cell("B4021"), 2);  // done
    EXPECT_EQ(cell("B4022"), 2);
    EXPECT_EQ(cell("B4303"), 0);  // no link layer error
    EXPECT_EQ(cell("B4302.6"), 1);
    // The settings the default set-up holds: PLC-5, node 1, file 10.
    EXPECT_EQ(cell("B4001.0"), 0);
    EXPECT_EQ(cell("B4050"), 1);
    EXPECT_EQ(cell("B4011"), 10);
}

// Reads and writes go by turns, one each 250 ms: a read's reply is 26 bytes, a write's 6.
TEST_F(Df1LinkTest, TransactionsGoOnlyWhileTrafficFlows) {
    run(10s);
    EXPECT_EQ(traffic(), (std::vector<std::int64_t>{0, 0, 0, 0}));

    df1.setTraffic(true);
    run(249ms);
    EXPECT_EQ(traffic(), (std::vector<std::int64_t>{0, 0, 0, 0}));
    run(1ms);
    EXPECT_EQ(traffic(), (std::vector<std::int64_t>{1, 1, 26, 0}));
    run(750ms);  // a write, a read, a write
    EXPECT_EQ(traffic(), (std::vector<std::int64_t>{4, 4, 64, 1}));
    // A part period left over counts toward the next transaction.
    run(125ms);
    run(125ms);
    EXPECT_EQ(traffic(), (std::vector<std::int64_t>{5, 5, 90, 0}));

    df1.setTraffic(false);
    run(1min);
    EXPECT_EQ(traffic(), (std::vector<std::int64_t>{5, 5, 90, 0}));
}

TEST_F(Df1LinkTest, CountersWrapAtTheirCellsSize) {
    set("W4016", 65535);
    set("W4304", 65534);
    set("B4026", 250);
    df1.setTraffic(true);
    run(500ms);
    EXPECT_EQ(traffic(), (std::vector<std::int64_t>{1, 0, (250 + 26 + 6) % 256, 1}));
    // Hours in one catch-up: 14,400 transactions, half of them reads.
    run(1h);
    EXPECT_EQ(cell("W4016"), (1 + 14'400) % 65536);
    EXPECT_EQ(cell("B4026"), (250 + 32 + 7'200 * 32) % 256);
}

TEST_F(Df1LinkTest, ErrorCommandSetsTheLinkLayerStatusUntilCleared) {
    EXPECT_EQ(control.execute("df1-error 0xF0 0x1B"), "ok\n");
    EXPECT_NE(cell("B4303"), 0);
    EXPECT_EQ(cell("B4018"), 240);
    EXPECT_EQ(cell("B4019"), 27);

    EXPECT_EQ(control.execute("df1-error 16"), "ok\n");
    EXPECT_EQ(cell("B4018"), 16);
    EXPECT_EQ(cell("B4019"), 0);

    EXPECT_EQ(control.execute("df1-error clear"), "ok\n");
    EXPECT_EQ(cell("B4303"), 0);
    EXPECT_EQ(cell("B4018"), 0);
    EXPECT_EQ(cell("B4019"), 0);
}

TEST_F(Df1LinkTest, ErrorCommandRefusesCodesOutsideAByteAndChangesNothing) {
    const std::pair<const char*, const char*> refused[] = {
        {"df1-error 0", "error: bad value for df1-error STS: '0'\n"},
        {"df1-error 256", "error: bad value for df1-error STS: '256'\n"},
        {"df1-error F0", "error: bad value for df1-error STS: 'F0'\n"},
        {"df1-error 240 -1", "error: bad value for df1-error EXT: '-1'\n"},
        {"df1-error 240 27 1", "error: usage: df1-error STS [EXT]\n"},
        {"df1-error", "error: usage: df1-error STS [EXT]\n"},
    };
    for (const auto& [command, answer] : refused) {
        EXPECT_EQ(control.execute(command), answer) << command;
        EXPECT_EQ(cell("B4303"), 0) << command;
        EXPECT_EQ(cell("B4018"), 0) << command;
    }
    const std::string help = control.execute("help");
    EXPECT_NE(help.find("\ndf1-error STS [EXT]  "), std::string::npos) << help;
    EXPECT_NE(help.find("\ndf1-error clear  "), std::string::npos) << help;
}

}  // namespace
}  // namespace varnox::sim
