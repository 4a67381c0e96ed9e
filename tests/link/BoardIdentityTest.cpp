// The board's firmware revision and fault code, and the texts of fault codes.
#include "LinkFixture.h"
#include "link/CodeTextFile.h"

namespace varnox::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

class BoardIdentity : public LinkFixture {
protected:
    void writeFaultFile(const std::string& bytes) {
        writeFile(folder.path() / "Support" / "FaultErrCodes.txt", bytes);
    }
    // The board stops answering and the user gives up on it.
    void failTheLink() {
        board.faults().silent = true;
        prompter.answer(link::Answer::Cancel);
    }
};

TEST_F(BoardIdentity, FirmwareRevisionIsMinusOneWithoutABoardAndNeverTouchesThePort) {
    board.memory().setCell("B8159", 23);
    EXPECT_EQ(rs.FirmwareRev(), -1) << "offline";
    EXPECT_TRUE(sent().empty());

    goOnline();
    EXPECT_EQ(rs.FirmwareRev(), 23);
    EXPECT_EQ(sent(), (Bytes{0xFF, 0x01, 0x1F, 0xDF}));

    port.clearWire();
    rs.CommError = true;
    EXPECT_EQ(rs.FirmwareRev(), -1) << "after a link failure";
    EXPECT_TRUE(sent().empty());
}

TEST_F(BoardIdentity, FaultCodeIsReadWhateverTheModeSays) {
    board.memory().setCell("B8176", 0x45);
    goOnline();
    rs.OnlineMode = false;

    EXPECT_EQ(rs.FaultCode(), 0x45);
    EXPECT_EQ(sent(), (Bytes{0xFF, 0x01, 0x1F, 0xF0}));
}

TEST_F(BoardIdentity, AFailedReadIsNoRevisionAndNoFault) {
    board.memory().setCell("B8159", 23);
    board.memory().setCell("B8176", 0x45);
    goOnline();
    failTheLink();

    EXPECT_EQ(rs.FirmwareRev(), -1) << "a revision of 0 would pass for the board's answer";
    EXPECT_EQ(rs.FaultCode(), 0);
    EXPECT_EQ(prompter.messages(), std::vector<link::Message>{noReplyBox()});
}

TEST_F(BoardIdentity, FaultDescriptionLooksTheCodeUpInTheFaultFile) {
    EXPECT_EQ(rs.FaultDescription(10), "Fault Code (0AH): --- Fault File Not Found ---");

    writeFaultFile(
        "00,No fault\r\n0a,\"Cable loose, check it\"\r\nFF,Last\r\n0A,Second 0A\r\n"
        "FFFF,Negative\r\n5A,70 \xB0"
        "C\r\n");
    const std::pair<int, const char*> cases[] = {
        {10, "Fault Code (0AH): Cable loose, check it"},
        {255, "Fault Code (FFH): Last"},
        {0, "Fault Code (00H): No fault"},
        {-1, "Fault Code (FFFFH): Negative"},
        {0x5A, "Fault Code (5AH): 70 \u00B0C"},
        {0x42, "Fault Code (42H): "},
    };
    for (const auto& [code, description] : cases) {
        EXPECT_EQ(rs.FaultDescription(code), description) << code;
    }
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(BoardIdentity, ADamagedFaultFileIsReportedOnceNotOnEveryCall) {
    writeFaultFile("0A,Found before the damage\r\n0B\r\n");
    prompter.answer(link::Answer::Ok);

    EXPECT_EQ(rs.FaultDescription(10), "Fault Code (0AH): Found before the damage");
    for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(rs.FaultDescription(0x42), "Fault Code (42H): ");

    const link::Message damaged{"Error Number = 62\r\n\r\nInput past end of file",
                                "RSComm FaultDescription", link::Icon::Information,
                                link::Buttons::Ok};
    EXPECT_EQ(prompter.messages(), std::vector<link::Message>{damaged});
}

// The files shipped beside the program hold every code the target board window explains.
TEST(ShippedCodeFiles, ReadWholeAndHoldTheCodesTheProgramLooksUp) {
    link::CodeTextFile faults(VARNOX_PROGRAM_DIR, link::faultCodesFileName);
    link::CodeTextFile comm(VARNOX_PROGRAM_DIR, link::commCodesFileName);
    ASSERT_TRUE(faults.table() && comm.table()) << "not copied into " << VARNOX_PROGRAM_DIR;
    EXPECT_FALSE(faults.table()->damage);
    EXPECT_FALSE(comm.table()->damage);
    for (int code = 0; code <= 122; ++code) {
        EXPECT_NE(faults.table()->first(link::hexCode(code)), nullptr) << code;
    }
    EXPECT_EQ(*faults.table()->first("5A"), "Board temperature above 70 \u00B0C");
    EXPECT_NE(comm.table()->first("00"), nullptr);
    EXPECT_EQ(*comm.table()->first("08"), "Network address out of range, must be 1 to 32");
}

}  // namespace
}  // namespace varnox::testing
