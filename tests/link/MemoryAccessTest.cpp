// Reading and writing board cells by address.
#include "../support/LinkFixture.h"

namespace varnox::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using WriteResult = link::RSComm::WriteResult;

class MemoryAccess : public LinkFixture {
protected:
    void SetUp() override { goOnline(); }
};

TEST_F(MemoryAccess, ReadsCostTwoExchangesPerByteAfterOneModeSelect) {
    board.memory().setCell("B34", 200);
    board.memory().setCell("W628", 1234);
    board.memory().setCell("D1100", 123456789);

    EXPECT_EQ(rs.RSRead("B34"), "200");
    EXPECT_EQ(rs.RSRead("W628"), "1234");
    EXPECT_EQ(rs.RSRead("D1100"), "123456789");
    EXPECT_EQ(rs.RSRead("b34"), "200");

    EXPECT_EQ(sent(), (Bytes{0xFF, 0x01,                                      // read mode
                             0x00, 0x22,                                      // B34
                             0x02, 0x74, 0x02, 0x75,                          // W628
                             0x04, 0x4C, 0x04, 0x4D, 0x04, 0x4E, 0x04, 0x4F,  // D1100
                             0x00, 0x22}));                                   // b34
    EXPECT_EQ(rs.plcMode(), 1);
}

TEST_F(MemoryAccess, BitAndOtherKindsDecodeFromTheirBytes) {
    board.memory().setByte(34, 0b0000'0100);
    board.memory().setByte(36, 0b0100'0000);
    board.memory().setByte(32, 0x5A);
    // A double word whose low word holds 10000 reads as it stands.
    for (int i = 0; i < 4; ++i) board.memory().setByte(1200 + i, Bytes{0x10, 0x27, 1, 0}[i]);

    EXPECT_EQ(rs.RSRead("F18"), "1");
    EXPECT_EQ(rs.RSRead("F19"), "0");
    EXPECT_EQ(rs.RSRead("B36.6"), "1");
    EXPECT_EQ(rs.RSRead("W36.6"), "1");
    EXPECT_EQ(rs.RSRead("Q5"), "90");
    EXPECT_EQ(rs.RSRead("D1200"), "20000");
}

TEST_F(MemoryAccess, WrongEchoInAReadReturnsZeroQuietlyAndForgetsTheMode) {
    board.memory().setCell("B34", 200);
    board.faults().wrongEchoOn = board.bytesReceived() + 3;  // the high byte after the select

    EXPECT_EQ(rs.RSRead("B34"), "0");
    EXPECT_EQ(rs.plcMode(), 0);
    EXPECT_FALSE(rs.CommError);
    EXPECT_TRUE(prompter.shown().empty());

    port.clearWire();
    EXPECT_EQ(rs.RSRead("B34"), "200");
    // The board was left waiting for the low byte and takes the first attention byte for
    // it; the second one is answered 0x55.
    EXPECT_EQ(sent(), (Bytes{0xFF, 0xFF, 0x01, 0x00, 0x22}));
}

// A caller tells a failed link (it goes OFFLINE) from a read that only went wrong (the value
// shown keeps its last text) by the read's result alone.
TEST_F(MemoryAccess, EveryReadSaysWhetherItFailedAndWhetherTheLinkFailedWithIt) {
    struct Case {
        const char* what;
        const char* address;
        std::function<void()> arrange;
        std::optional<std::int64_t> value;
        bool linkFailed;
    };
    const Case cases[] = {
        {"a good read", "B34", [] {}, 200, false},
        {"a wrong echo", "B34",
         [&] { board.faults().wrongEchoOn = board.bytesReceived() + 3; },  // after the select
         std::nullopt, false},
        {"an address that names no cell", "B65536", [] {}, std::nullopt, false},
        {"a silent board, the user gives up", "B34",
         [&] {
             board.faults().silentAfter = board.bytesReceived();
             prompter.answer(link::Answer::Cancel);
         },
         std::nullopt, true},
    };
    board.memory().setCell("B34", 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rs.forgetMode();
        c.arrange();
        const link::BoardRead read = rs.readCell(c.address);
        EXPECT_EQ(read.value, c.value);
        EXPECT_EQ(read.linkFailed, c.linkFailed);
        EXPECT_EQ(read.text(), c.value ? std::to_string(*c.value) : "");
    }
}

// A timer's read that falls while another read waits in its no-reply box fails as that
// read does, without touching the port.
TEST_F(MemoryAccess, AReadRefusedDuringAnotherReadsBoxFailsAsTheLinkHas) {
    board.faults().silentAfter = board.bytesReceived();
    std::optional<link::BoardRead> nested;
    std::size_t sentBeforeNested = 0;
    prompter.respond([&](const link::Message&) {
        sentBeforeNested = sent().size();
        nested = rs.readCell("B35");
        return link::Answer::Cancel;
    });

    EXPECT_TRUE(rs.readCell("B34").linkFailed);

    ASSERT_TRUE(nested);
    EXPECT_FALSE(nested->value);
    EXPECT_TRUE(nested->linkFailed);
    EXPECT_EQ(sent().size(), sentBeforeNested);
}

TEST_F(MemoryAccess, AddressesThisProgramNeverUsesAreRefusedWithNothingSent) {
    for (const char* address : {"B65536", "D65534", "12345H", "B36.8", "B36.9"}) {
        EXPECT_EQ(rs.RSRead(address), "0") << address;
        EXPECT_EQ(rs.RawRead(address), "") << address;
        EXPECT_EQ(rs.RSWrite(address, "1"), WriteResult::Refused) << address;
    }
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(prompter.shown().empty());
    EXPECT_FALSE(rs.CommError);
}

TEST_F(MemoryAccess, DoubleWordIsWrittenAsTwoBase10000Words) {
    EXPECT_EQ(rs.RSWrite("D1100", "123456789"), WriteResult::Written);

    EXPECT_EQ(sent(), (Bytes{0xFF, 0x02,                             // write mode
                             0x04, 0x4C, 0x85, 0x04, 0x4D, 0x1A,     // 6789 low word
                             0x04, 0x4E, 0x39, 0x04, 0x4F, 0x30}));  // 12345 high word
    EXPECT_EQ(rs.RSRead("D1100"), "123456789");
    EXPECT_EQ(rs.plcMode(), 1);
}

TEST_F(MemoryAccess, SuccessiveWritesStayInWriteMode) {
    rs.RSWrite("B10", "1");
    port.clearWire();
    rs.RSWrite("W12", "258");
    EXPECT_EQ(sent(), (Bytes{0x00, 0x0C, 0x02, 0x00, 0x0D, 0x01}));
    EXPECT_EQ(board.memory().cell("W12"), 258);
}

struct EntryCase {
    const char* address;
    const char* entry;
    std::int64_t stored;  // what the cell holds afterwards
    const char* refusal;  // the entry box's message, or none
};

class WriteEntry : public MemoryAccess, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(WriteEntry, IsFilteredAndRangeChecked) {
    const EntryCase& c = GetParam();
    board.memory().setCell(c.address, 7);
    if (c.refusal) prompter.answer(link::Answer::Ok);

    const WriteResult result = rs.RSWrite(c.address, c.entry);

    EXPECT_EQ(board.memory().cell(c.address), c.stored);
    if (c.refusal) {
        EXPECT_EQ(result, WriteResult::Refused);
        EXPECT_EQ(prompter.messages(), std::vector<link::Message>{entryAlert(c.refusal)});
        EXPECT_TRUE(sent().empty()) << "nothing may reach the board after an entry box";
    } else {
        EXPECT_EQ(result, WriteResult::Written);
        EXPECT_TRUE(prompter.shown().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, WriteEntry,
    ::testing::Values(EntryCase{"B58", "90", 90, nullptr}, EntryCase{"B58", "12.5", 125, nullptr},
                      EntryCase{"W58", "1,000", 1000, nullptr},
                      EntryCase{"B58", "50 %", 50, nullptr},
                      EntryCase{"B58", "45\xC2\xB0", 45, nullptr}, EntryCase{"B58", "", 0, nullptr},
                      EntryCase{"B58", "-1", 7, "Only Numerical Data Allowed."},
                      EntryCase{"B58", "1e3", 7, "Only Numerical Data Allowed."},
                      EntryCase{"B58", "256", 7, "Entry out of Range (0-255)."},
                      EntryCase{"W58", "65535", 65535, nullptr},
                      EntryCase{"W58", "65536", 7, "Entry out of Range (0-65,535)."},
                      EntryCase{"D58", "655359999", 655359999, nullptr},
                      EntryCase{"D58", "655360000", 7, "Entry out of Range (0-655,359,999)."},
                      EntryCase{"D58", "99999999999999999999999", 7,
                                "Entry out of Range (0-655,359,999)."},
                      EntryCase{"F18", "2", 1, "Enter 0 or 1 Only."}));

TEST_F(MemoryAccess, BitWriteReadsTheByteAndChangesOnlyThatBit) {
    board.memory().setByte(36, 0xF0);

    rs.RSWrite("B36.0", "1");
    EXPECT_EQ(board.memory().byte(36), 0xF1);
    EXPECT_EQ(sent(), (Bytes{0xFF, 0x01, 0x00, 0x24,           // read byte 36
                             0xFF, 0x02, 0x00, 0x24, 0xF1}));  // write it back

    rs.RSWrite("B36.4", "0");
    EXPECT_EQ(board.memory().byte(36), 0xE1);
}

TEST_F(MemoryAccess, WrongEchoInAWriteRepeatsTheWholeWriteOnce) {
    board.faults().wrongEchoOn = board.bytesReceived() + 4;  // the echo of the low byte

    EXPECT_EQ(rs.RSWrite("W600", "513"), WriteResult::Written);

    EXPECT_EQ(board.memory().cell("W600"), 513);
    // The board, left waiting for the data byte, is given it before the retry's mode select.
    EXPECT_EQ(sent(), (Bytes{0xFF, 0x02, 0x02, 0x58,  // wrong echo of the low byte
                             0x01,                    // the data byte that completes it
                             0xFF, 0x02, 0x02, 0x58, 0x01, 0x02, 0x59, 0x02}));
    EXPECT_TRUE(prompter.shown().empty());
}

// A wrong echo of the address high or low byte must not leave the board taking the retry's
// attention byte as data: that set the cell at (high byte x 256 + 255) to 255.
TEST_F(MemoryAccess, WrongEchoMidCommandTouchesNoOtherCell) {
    for (const int echoOfByte : {3, 4}) {  // the address high byte, the low byte
        SCOPED_TRACE(echoOfByte == 3 ? "wrong echo of the high byte"
                                     : "wrong echo of the low byte");
        board.memory().setCell("D1100", 0);
        board.memory().setCell("B1279", 7);
        rs.forgetMode();
        board.faults().wrongEchoOn = board.bytesReceived() + echoOfByte;

        EXPECT_EQ(rs.RSWrite("D1100", "123456"), WriteResult::Written);

        EXPECT_EQ(board.memory().cell("D1100"), 123456);
        EXPECT_EQ(board.memory().cell("B1279"), 7) << "a cell the user never named was written";
    }
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(MemoryAccess, SecondWrongEchoGoesUnreported) {
    board.memory().setCell("B600", 3);
    const std::uint64_t first = board.bytesReceived() + 5;  // the data byte's echo
    board.faults().wrongEchoOn = first;
    board.setLog([this, first](sim::Direction direction, std::uint8_t) {
        // Re-arm the fault for the data byte of the second attempt.
        if (direction == sim::Direction::FromBoard && board.bytesReceived() == first) {
            board.faults().wrongEchoOn = first + 5;
        }
    });

    EXPECT_EQ(rs.RSWrite("B600", "9"), WriteResult::Failed);

    EXPECT_EQ(sent().size(), 10u);
    EXPECT_TRUE(prompter.shown().empty());
    EXPECT_FALSE(rs.CommError);
    EXPECT_EQ(rs.plcMode(), 0);
}

}  // namespace
}  // namespace varnox::testing

namespace varnox::testing {

TEST_F(MemoryAccess, IdentityAreaReadsIdentChecksumAndRevision) {
    const std::string ident = "ABC";
    for (std::size_t i = 0; i < ident.size(); ++i) board.memory().setByte(61424 + i, ident[i]);
    board.memory().setByte(61432, 0xAF);
    board.memory().setByte(61433, 5);
    goOnline();
    const link::IdentityArea area = rs.ReadIdentityArea();
    EXPECT_TRUE(area.complete());
    EXPECT_EQ(area.printableIdent(), "ABC");  // the padding bytes are not characters
    EXPECT_EQ(area.checksumText(), "175");
    EXPECT_EQ(area.revisionText(), "5");
}

TEST_F(MemoryAccess, IdentityAreaStopsReadingAfterALinkFailure) {
    goOnline();
    board.faults().silentAfter = board.bytesReceived() + 8;  // hangs within the area
    prompter.answer(link::Answer::Cancel);
    const link::IdentityArea area = rs.ReadIdentityArea();
    EXPECT_TRUE(area.bytes[0].has_value());
    EXPECT_FALSE(area.complete());
    EXPECT_TRUE(area.checksumText().empty());
    EXPECT_TRUE(rs.CommError);
}

}  // namespace varnox::testing
