// The HEX image a dump sends: what is taken and what is refused before anything is sent.
#include <gtest/gtest.h>

#include <optional>

#include "../support/ProgramTestFiles.h"

namespace varnox::testing {
namespace {

using core::HexRecord;

TEST(HexImage, TakesDataRecordsAndSkipsWhatTheBoardNeedsNot) {
    // An extended linear address of 0 is accepted. A start-address record (type 03) and an empty
    // data record yield nothing. Two bytes at FFFEH end exactly at FFFFH and are taken. Text after
    // the end record is never parsed.
    const std::string text =
        ":020000040000FA\r\n"      // extended linear address 0
        ":0400000300002000D9\r\n"  // start address: skipped
        ":03200000aabbcc"
        "AC\r\n"               // lower-case digits
        ":00300000D0\r\n"      // an empty data record: nothing to send
        ":02FFFE0001FF01\r\n"  // ends exactly at FFFFH
        ":00000001FF\r\n"
        "after the end: never looked at\r\n";
    const auto parsed = core::parseHexImage(text);
    ASSERT_TRUE(std::holds_alternative<std::vector<HexRecord>>(parsed))
        << std::get<core::HexFault>(parsed).reason;
    // Only the two data records with bytes come back. Their addresses come from the records
    // themselves.
    EXPECT_EQ(std::get<std::vector<HexRecord>>(parsed),
              (std::vector<HexRecord>{{0x2000, {0xAA, 0xBB, 0xCC}}, {0xFFFE, {0x01, 0xFF}}}));
}

TEST(HexImage, WrittenRecordsReadBack) {
    const std::vector<HexRecord> records{{0x2000, patternBytes(16)}, {0x4FF0, patternBytes(7, 9)}};
    const std::string text = hexFile(records);
    // Sixteen bytes (10H) at 2000H start the line as ":10200000". So hexFile writes the data
    // record first, with no address record ahead of it.
    EXPECT_EQ(text.substr(0, 9), ":10200000");
    const auto parsed = core::parseHexImage(text);
    ASSERT_TRUE(std::holds_alternative<std::vector<HexRecord>>(parsed));
    EXPECT_EQ(std::get<std::vector<HexRecord>>(parsed), records);
}

// A record of 255 bytes with a correct checksum.
std::string longRecord() {
    return core::hexDataRecord(0x2000, std::vector<std::uint8_t>(255, 1));
}

// line is the 1-based line number the fault must name.
struct BadImage {
    const char* what;
    std::string text;
    std::size_t line;
};

TEST(HexImage, RefusesEveryDamagedOrForeignImageNamingTheLine) {
    const std::string end = ":00000001FF\r\n";
    // One byte 55H at 2000H. The checksum is 8AH because 01H + 20H + 00H + 00H + 55H = 76H and
    // 100H - 76H = 8AH.
    const std::string good =
        ":0120000055"
        "8A\r\n";
    const BadImage cases[] = {
        {"blank line", good + "\r\n" + end, 2},
        {"no colon",
         "0120000055"
         "8A\r\n" +
             end,
         1},
        {"not a hex digit", ":012000005G8A\r\n" + end, 1},
        {"odd number of digits",
         ":0120000055"
         "8\r\n" +
             end,
         1},
        {"length byte too big",
         ":0220000055"
         "89\r\n" +
             end,
         1},
        {"wrong checksum",
         good +
             ":0120000055"
             "8B\r\n" +
             end,
         2},
        {"trailing blank",
         ":0120000055"
         "8A \r\n" +
             end,
         1},
        {"255-byte record", longRecord() + "\r\n" + end, 1},
        {"extended linear address", ":020000040001F9\r\n" + good + end, 1},
        {"extended segment address", ":020000021000EC\r\n" + good + end, 1},
        {"unknown record type", ":00000006FA\r\n" + end, 1},
        {"past FFFFH", ":02FFFF000102FD\r\n" + end, 1},
        {"no end record", good, 1},
        {"end record only after a bad line", good + "junk\r\n" + end, 2},
    };
    for (const BadImage& c : cases) {
        SCOPED_TRACE(c.what);
        const auto parsed = core::parseHexImage(c.text);
        ASSERT_TRUE(std::holds_alternative<core::HexFault>(parsed));
        EXPECT_EQ(std::get<core::HexFault>(parsed).line, c.line)
            << std::get<core::HexFault>(parsed).reason;
    }
}

// A record writing over an earlier one, or outside the board type's program memory, would
// leave the board with another image than the file shows; the first such line is named.
TEST(HexImage, RefusesOverlapsAndRecordsOutsideTheBoardsProgramMemory) {
    using Kind = core::HexFault::Kind;
    // Start 2000H and length 2000H, so 2000H to 3FFFH.
    const link::ProgramMemoryRange k7121{0x2000, 0x2000};  // 2000H-3FFFH
    struct Case {
        const char* what;
        std::vector<HexRecord> records;
        // kind is empty when the image must be taken. line is the offending record's line.
        // overlapped is the line it writes over, 0 when there is none.
        std::optional<Kind> kind;  // none: taken
        std::size_t line = 0;
        std::size_t overlapped = 0;
    };
    const Case cases[] = {
        {"side by side", {{0x2000, patternBytes(16)}, {0x2010, {1}}, {0x3FFF, {2}}}, {}},
        {"into the one before",
         {{0x2000, {1}}, {0x2010, patternBytes(16)}, {0x201F, {3, 4}}},
         Kind::Overlap,
         3,
         2},
        {"the same record twice",
         {{0x2000, {1, 2}}, {0x2100, {3}}, {0x2000, {1, 2}}},
         Kind::Overlap,
         3,
         1},
        {"below the memory", {{0x2000, {1}}, {0x1FFF, {2}}}, Kind::OutsideMemory, 2},
        {"running past its end", {{0x3FF8, patternBytes(16)}}, Kind::OutsideMemory, 1},
        {"another board's memory", {{0x4000, {1}}}, Kind::OutsideMemory, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each record is on its own line, so a record's position in the list is also the line
        // number the fault names.
        const auto parsed = core::parseHexImage(hexFile(c.records), k7121);
        if (!c.kind) {
            EXPECT_TRUE(std::holds_alternative<std::vector<HexRecord>>(parsed));
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<core::HexFault>(parsed));
        const auto& fault = std::get<core::HexFault>(parsed);
        EXPECT_EQ(fault.kind, *c.kind);
        EXPECT_EQ(fault.line, c.line);
        EXPECT_EQ(fault.overlappedLine, c.overlapped);
    }
}

}  // namespace
}  // namespace varnox::testing
