// The board's identity and service cells, and the commands that change them.
#include <gtest/gtest.h>

#include "sim/IdentityCells.h"

namespace varnox::sim {
namespace {

// SetUp presets the identity cells before it adds the commands, so every test begins from the
// start values checked by the first test.
class IdentityCellsTest : public ::testing::Test {
protected:
    Board board;
    BoardControl control{board};

    void SetUp() override {
        presetIdentity(board.memory());
        addIdentityCommands(control, board);
    }
    // Sends "get" with space-separated cell names. The answer lists their values in the same
    // order, separated by spaces and ended by a newline.
    std::string get(const std::string& cells) { return control.execute("get " + cells); }
};

TEST_F(IdentityCellsTest, ABoardStartsWithAProgramNoFaultAndItsClockSet) {
    EXPECT_EQ(get("B61424 B61430 B61431 B61432 B61433"), "67 84 0 180 2\n");  // "C", "T", pad
    EXPECT_EQ(get("B8159 B8176 B8177 B8180 B8191"), "14 0 0 1 2\n");
    EXPECT_EQ(get("B43012 B43010 B43008 B43016 B43015 B43017"), "12 0 0 1 1 7\n");
}

// Worked: "AB" gives 65 and 66, with zeros after them, and 0x5A gives 90. Each refused line must
// answer with the "bad value for ident" prefix (rfind at 0 is a prefix test). The final get shows
// the cells still hold what the accepted command wrote.
TEST_F(IdentityCellsTest, IdentStampsNameChecksumAndRevisionPaddedWithZeros) {
    EXPECT_EQ(control.execute("ident AB 0x5A 9"), "ok\n");
    EXPECT_EQ(get("B61424 B61425 B61426 B61431 B61432 B61433"), "65 66 0 0 90 9\n");

    for (const char* refused : {"ident NINECHARS 1 1", "ident AB 256 1", "ident AB 1 x"}) {
        EXPECT_EQ(control.execute(refused).rfind("error: bad value for ident", 0), 0u) << refused;
    }
    EXPECT_EQ(get("B61424 B61432 B61433"), "65 90 9\n");
}

// 0x45 is 69, so both cells read 69. Code 0 clears only the current fault and keeps the last one.
// A refused 256 leaves both cells as they were.
TEST_F(IdentityCellsTest, AFaultIsAlsoTheLastFaultUntilTheNextOne) {
    EXPECT_EQ(control.execute("fault-code 0x45"), "ok\n");
    EXPECT_EQ(get("B8176 B8177"), "69 69\n");
    EXPECT_EQ(control.execute("fault-code 0"), "ok\n");
    EXPECT_EQ(get("B8176 B8177"), "0 69\n");
    EXPECT_EQ(control.execute("fault-code 256"), "error: bad value for fault-code: '256'\n");
    EXPECT_EQ(get("B8176 B8177"), "0 69\n");
}

}  // namespace
}  // namespace varnox::sim
