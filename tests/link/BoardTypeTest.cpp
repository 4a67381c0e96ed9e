/*
 * Checks the lookups that are keyed by a board's type character: its display name, its index
 * string, its program class, its program memory range and whether it has a configuration file. The
 * first test walks a table of codes and checks the first three lookups together for each code. The
 * second test checks the memory range and the configuration-file lookup on their own.
 */
#include <gtest/gtest.h>

#include "link/BoardType.h"

namespace varnox::link {
namespace {

struct BoardTypeCase {
    int code;
    const char* name;
    const char* index;
    ProgramClass programClass;
};

TEST(BoardType, NamesIndexCharactersAndClasses) {
    // Undefined codes differ in form: '9' has a fixed name, while '0' and 'F' get a name built
    // from the character. Several defined boards have an empty index string.
    const BoardTypeCase cases[] = {
        {'1', "K7110", "1", ProgramClass::Incompatible},
        {'2', "K7112", "1", ProgramClass::ProgramBoard},
        {'3', "K7114", "?", ProgramClass::ProgramBoard},
        {'7', "K7141", "", ProgramClass::LimitSwitchBoard},
        {'8', "K7124", "F", ProgramClass::ProgramBoardWithConfig},
        {'9', "Not Defined", "", ProgramClass::Incompatible},
        {'=', "R6220(PLC)", "C", ProgramClass::ProgramBoardWithConfig},
        {'>', "R6220(PLS)", "", ProgramClass::LimitSwitchBoard},
        {'A', "T6310", "E", ProgramClass::ProgramBoardWithConfig},
        {'B', "R6221(PLC)", "", ProgramClass::ProgramBoard},
        {'D', "R6800(PLC)", "G", ProgramClass::ProgramBoard},
        {'E', "R6800(PLS)", "", ProgramClass::LimitSwitchBoard},
        {'0', "0 Is Not Defined.", "", ProgramClass::Incompatible},
        {'F', "F Is Not Defined.", "", ProgramClass::Incompatible},
    };
    for (const BoardTypeCase& c : cases) {
        // The code appears in any failure message, so a mismatch can be traced to its row.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(TargetboardName(c.code), c.name);
        EXPECT_EQ(LCFBoardIndex(c.code), c.index);
        EXPECT_EQ(programClass(c.code), c.programClass);
    }
}

TEST(BoardType, ProgramMemoryRanges) {
    // The range is optional and gives a first address and last(). For '2' it covers 0x5000 through
    // 0xFFFF.
    EXPECT_EQ(programMemoryRange('2')->first, 0x5000u);
    EXPECT_EQ(programMemoryRange('2')->last(), 0xFFFFu);
    EXPECT_EQ(programMemoryRange('<')->last(), 0x7FFFu);
    EXPECT_EQ(programMemoryRange('8')->last(), 0x3FFFu);
    EXPECT_EQ(programMemoryRange('D')->first, 0x4000u);
    EXPECT_EQ(programMemoryRange('D')->last(), 0xBFFFu);
    // Limit-switch boards ('7', 'E'), incompatible or undefined codes ('1', '9') and 0 all get no
    // range.
    for (int code : {int{'1'}, int{'7'}, int{'9'}, int{'E'}, 0})
        EXPECT_FALSE(programMemoryRange(code)) << code;
    // These match the ProgramBoardWithConfig class above. '7' is a limit-switch board and 'B' a
    // plain program board, so neither has a configuration file.
    EXPECT_TRUE(hasConfigurationFile('8') && hasConfigurationFile('A'));
    EXPECT_FALSE(hasConfigurationFile('7') || hasConfigurationFile('B'));
}

}  // namespace
}  // namespace varnox::link
