// Cell encodings of the board's memory, as the PC's typed reads and writes expect them.
#include <gtest/gtest.h>

#include "tests/support/CaseName.h"

#include <string>
#include <vector>

#include "sim/BoardMemory.h"

namespace varnox::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One row of the encoding table: the address text, the value, the index of the first byte the cell
// occupies, and the bytes expected from there on, low byte first.
struct EncodingCase {
    std::string address;
    std::int64_t value;
    int firstByte;
    Bytes bytes;
};

class CellEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(CellEncoding, StoresTheCellsBytesAndReadsTheValueBack) {
    const EncodingCase& c = GetParam();
    BoardMemory memory;
    ASSERT_TRUE(memory.setCell(c.address, c.value));
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
        EXPECT_EQ(memory.byte(static_cast<std::uint16_t>(c.firstByte + i)), c.bytes[i])
            << "byte " << c.firstByte + i;
    }
    EXPECT_EQ(memory.cell(c.address), c.value);
}

// A D cell holds two words: 123456789 is stored as 6789 (0x1A85) in the low word and 12345
// (0x3039) in the high word. 655359999 is stored as 9999 and 65535. F18 lands in bit 2 of byte 34,
// as F32 is bit 0 of byte 36.
INSTANTIATE_TEST_SUITE_P(
    Table, CellEncoding,
    ::testing::Values(EncodingCase{"B34", 200, 34, {200}},
                      EncodingCase{"W628", 1234, 628, {0xD2, 0x04}},
                      EncodingCase{"W65534", 65535, 65534, {0xFF, 0xFF}},
                      EncodingCase{"D1100", 123456789, 1100, {0x85, 0x1A, 0x39, 0x30}},
                      EncodingCase{"D0", 655359999, 0, {0x0F, 0x27, 0xFF, 0xFF}},
                      EncodingCase{"D8", 9999, 8, {0x0F, 0x27, 0x00, 0x00}},
                      EncodingCase{"1F2H", 7, 0x1F2, {7}}, EncodingCase{"F18", 1, 34, {0x04}}),
    [](const auto& info) { return caseName(info.param.address); });

// Byte 36 starts with bits 5 and 7 set, so a bit write that touched any other bit would show.
TEST(BitCell, SetsAndClearsOnlyItsBit) {
    BoardMemory memory;
    memory.setByte(36, 0b1010'0000);
    ASSERT_TRUE(memory.setCell("B36.0", 1));
    EXPECT_EQ(memory.byte(36), 0b1010'0001);
    ASSERT_TRUE(memory.setCell("B36.7", 0));
    EXPECT_EQ(memory.byte(36), 0b0010'0001);
    EXPECT_EQ(memory.cell("B36.5"), 1);
    EXPECT_EQ(memory.cell("B36.6"), 0);
    EXPECT_EQ(memory.cell("F32"), 1);  // flag 32 is byte 36 bit 0

    // Any value but 0 sets the bit.
    ASSERT_TRUE(memory.setCell("B36.1", 7));
    ASSERT_TRUE(memory.setCell("B36.0", 0));
    EXPECT_EQ(memory.byte(36), 0b0010'0010);
}

// The low word 0x2710 is 10000 and the high word is 1, so the read gives 1 × 10000 + 10000 = 20000
// instead of refusing the low word.
TEST(DoubleWordCell, TakesALowWordOfTenThousandOrMoreAsItStands) {
    BoardMemory memory;
    for (std::uint16_t i = 0; i < 4; ++i) memory.setByte(i, Bytes{0x10, 0x27, 1, 0}[i]);
    EXPECT_EQ(memory.cell("D0"), 20000);
}

struct RefusedCase {
    std::string address;
    std::int64_t value;
};

class RefusedCell : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedCell, LeavesMemoryUntouched) {
    BoardMemory memory;
    // Byte 36 and the last two bytes are filled with 0x5A, so any partial write made before the
    // refusal would show.
    for (std::uint16_t a : {36, 65535, 65534}) memory.setByte(a, 0x5A);
    EXPECT_FALSE(memory.setCell(GetParam().address, GetParam().value));
    for (std::uint16_t a : {36, 65535, 65534}) EXPECT_EQ(memory.byte(a), 0x5A);
}

// Each row breaks one rule. B65536 and W65535 run past the 16-bit memory and bit 8 lies outside a
// byte. The address is empty, 256 and -1 do not fit a byte, 65536 does not fit a word, and
// 655360000 is one past 655359999.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedCell,
    ::testing::Values(RefusedCase{"B65536", 1}, RefusedCase{"W65535", 1}, RefusedCase{"B36.8", 1},
                      RefusedCase{"", 1}, RefusedCase{"B36", 256}, RefusedCase{"B36", -1},
                      RefusedCase{"W65534", 65536}, RefusedCase{"D65532", 655360000},
                      RefusedCase{"D65532", -1}),
    [](const auto& info) {
        // A test name may not be empty, so the row with no address is named none.
        const std::string address = info.param.address.empty() ? "none" : info.param.address;
        return caseName(address + " " + std::to_string(info.param.value));
    });

// D65533 would need four bytes ending past 65535, and 10000H is 0x10000, one past the memory.
TEST(CellRead, NamesNoValueForAnAddressThatIsNoCell) {
    const BoardMemory memory;
    EXPECT_EQ(memory.cell("D65533"), std::nullopt);
    EXPECT_EQ(memory.cell("10000H"), std::nullopt);
}

}  // namespace
}  // namespace varnox::sim
