/*
 * Checks that parseBoardAddress turns address text into a BoardAddress, made of a cell kind, a
 * byte number and an optional bit. One parameterised suite lists the forms it accepts, each with
 * the address expected. A second suite lists text that must be refused. Both suites name each case
 * from its text through sim::caseName.
 */
#include <gtest/gtest.h>

#include "link/BoardAddress.h"
#include "tests/support/CaseName.h"

namespace varnox::link {
namespace {

struct AddressCase {
    const char* text;
    CellKind kind;
    int byteNumber;
    // Empty for whole cells; set only when the text names a single bit.
    std::optional<int> bit;
};

class ParsesAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ParsesAddress, NamesTheCellTheBoardHolds) {
    const AddressCase& c = GetParam();
    const auto parsed = parseBoardAddress(c.text);
    ASSERT_TRUE(parsed) << c.text;
    // The whole address must match, so a wrong kind, byte or bit fails the case on its own.
    EXPECT_EQ(*parsed, (BoardAddress{c.kind, c.byteNumber, c.bit})) << c.text;
}

// The F form maps a flag number n to byte 32 + n/8, bit n%8: F18 gives byte 34, bit 2, and F8
// gives byte 33, bit 0. A trailing H reads the number as hex, so 201FH is 8223. Text after the
// number is ignored, as B34abc shows. A dotted bit makes any kind a Byte (W36.6). The largest
// accepted numbers are 65535 for B, 65534 for W and 65532 for D.
INSTANTIATE_TEST_SUITE_P(
    Forms, ParsesAddress,
    ::testing::Values(
        AddressCase{"B34", CellKind::Byte, 34, {}}, AddressCase{"b34", CellKind::Byte, 34, {}},
        AddressCase{"B34abc", CellKind::Byte, 34, {}}, AddressCase{"W628", CellKind::Word, 628, {}},
        AddressCase{"w628", CellKind::Word, 628, {}},
        AddressCase{"D1100", CellKind::DoubleWord, 1100, {}},
        AddressCase{"d1100", CellKind::DoubleWord, 1100, {}},
        AddressCase{"F18", CellKind::Byte, 34, 2}, AddressCase{"f18", CellKind::Byte, 34, 2},
        AddressCase{"F0", CellKind::Byte, 32, 0}, AddressCase{"F7", CellKind::Byte, 32, 7},
        AddressCase{"F8", CellKind::Byte, 33, 0}, AddressCase{"B36.0", CellKind::Byte, 36, 0},
        AddressCase{"B36.6", CellKind::Byte, 36, 6}, AddressCase{"W36.6", CellKind::Byte, 36, 6},
        AddressCase{"B4302.6", CellKind::Byte, 4302, 6}, AddressCase{"Q5", CellKind::Byte, 32, {}},
        AddressCase{"X900", CellKind::Byte, 32, {}}, AddressCase{"201FH", CellKind::Byte, 8223, {}},
        AddressCase{"201fh", CellKind::Byte, 8223, {}}, AddressCase{"1FH", CellKind::Byte, 31, {}},
        AddressCase{"FH", CellKind::Byte, 15, {}}, AddressCase{"B65535", CellKind::Byte, 65535, {}},
        AddressCase{"W65534", CellKind::Word, 65534, {}},
        AddressCase{"D65532", CellKind::DoubleWord, 65532, {}}),
    [](const auto& info) { return sim::caseName(info.param.text); });

class RefusesAddress : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusesAddress, ThatNamesNoCellOfTheBoard) {
    EXPECT_FALSE(parseBoardAddress(GetParam()));
}

// Refused here: a bit above 7, a number past 65535, and a W or D whose last byte lies past 65535.
// F524288 needs byte 32 + 65536.
INSTANTIATE_TEST_SUITE_P(Unused, RefusesAddress,
                         ::testing::Values("", "B65536", "B-1", "W65535", "D65533", "12345H",
                                           "1G0H", "H", "B36.8", "B36.9", "B36.x", ".5", "F524288",
                                           "D999999999999"),
                         [](const auto& info) { return sim::caseName(info.param); });

}  // namespace
}  // namespace varnox::link
