// The development system's I/O names and the board addresses they stand for.
#include <gtest/gtest.h>

#include "link/RSComm.h"

namespace varnox::link {
namespace {

struct EquateCase {
    const char* name;
    int board;
    const char* address;
};

TEST(IoEquating, EquateAddGivesTheByteOrTheNameUnchanged) {
    const EquateCase cases[] = {
        {"X30", '1', "B49"},
        {"x30.5", '1', "B49.5"},
        {"X30.9", '1', "B49.7"},
        {"Y141", '1', "B67"},
        {"X12", '1', "X12"},
        {"Y30", '1', "Y30"},
        {"X0", '2', "B160"},
        {"Y151", '2', "B191"},
        {"I10", '2', "B194"},
        {"I151", '2', "B223"},
        {"X12", '2', "X12"},
        {"X161", '2', "X161"},
        {"X-1", '2', "X-1"},
        {"Y0", ':', "B49"},
        {"X21", ';', "B54"},
        {"Y21", '<', "B54"},
        {"Y11", '=', "B52"},
        {"X20", 'A', "B53"},
        {"Y1", 'B', "B50"},
        {"X10", 'D', "X10"},
        {"B49", '1', "B49"},
        // Too short for their form, or a number too long for any type.
        {"", '2', ""},
        {"X", '2', "X"},
        {"X.", '2', "X."},
        {"X.5", '2', "X.5"},
        {"X99999999999999999999", '2', "X99999999999999999999"},
    };
    for (const EquateCase& c : cases) {
        EXPECT_EQ(RSComm::EquateAdd(c.name, c.board), c.address)
            << c.name << " on board " << static_cast<char>(c.board);
    }
}

struct ValidCase {
    const char* name;
    int board;
    bool valid;
};

TEST(IoEquating, ValidAddKnowsEachBoardsMemoryAndPoints) {
    const ValidCase cases[] = {
        // Memory of the small, large and other boards.
        {"B32", '1', true},
        {"B31", '1', false},
        {"B255", '1', true},
        {"B256", '1', false},
        {"B8275", '2', true},
        {"B8276", 'D', false},
        {"B65535", 'E', true},
        {"B65536", 'E', false},
        {"b36.0", '1', true},
        {"W32", '1', true},
        {"W33", '1', false},
        {"W256", '1', false},
        {"W256", '2', true},
        {"W65534", 'E', true},
        {"D65532", 'E', true},
        // A double word's four bytes must lie in memory.
        {"D65534", 'E', false},
        {"D8274", '2', true},
        {"F0", '1', true},
        {"F120", '1', true},
        {"F121", '1', false},
        {"F991", '2', true},
        {"F992", 'E', false},
        // Points: last digit 0 or 1, up to 151 on "1" and "2", 21 elsewhere.
        {"X21", '3', true},
        {"X22", '3', false},
        {"X31", '3', false},
        {"Y151", '2', true},
        {"Y152", '1', false},
        {"X10", 'D', false},
        {"X10", 0, false},
        {"I151", '1', true},
        {"I21", '8', true},
        {"I21", ':', false},
        {"I10", 'D', false},
        // Any other letter only with the number 0.
        {"Z0", '1', true},
        {"Z1", '1', false},
        // Too short for their form, or a number too long for any type.
        {"", '1', false},
        {"X", '1', false},
        {"Z", '1', false},
        {"B.", '1', false},
        {"F.5", '1', false},
        {"X.", '1', false},
        {"B99999999999999999999", 'E', false},
        {"Z99999999999999999999", 'E', false},
    };
    for (const ValidCase& c : cases) {
        EXPECT_EQ(RSComm::ValidAdd(c.name, c.board), c.valid) << c.name << " on board " << c.board;
    }
}

TEST(IoEquating, OctalNumbering) {
    const std::pair<int, int> decimalOctal[] = {{0, 0}, {7, 7}, {8, 10}, {63, 77}, {64, 80}};
    for (const auto& [decimal, octal] : decimalOctal) {
        EXPECT_EQ(RSComm::Dec2Octal(decimal), octal);
        EXPECT_EQ(RSComm::Octal2Dec(octal), decimal);
    }
    EXPECT_EQ(RSComm::Octal2Dec(100), 80);
    EXPECT_EQ(RSComm::Dec2Octal(2147483647), 2684354557) << "no overflow past the int range";
}

}  // namespace
}  // namespace varnox::link
