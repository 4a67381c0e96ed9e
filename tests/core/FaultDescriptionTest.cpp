// The texts of the board's fault codes, from the fault file of the program folder.
#include "../support/LinkFixture.h"
#include "core/CodeTextFile.h"

namespace varnox::testing {
namespace {

// faultTexts reads the fault code file from the portable layout rooted at the fixture's folder.
// writeFaultFile puts bytes at Support/FaultErrCodes.txt, and the tests rely on that being where
// the layout finds faultCodesFileName.
class FaultDescription : public LinkFixture {
protected:
    core::CodeTextFile faultTexts{core::Places::portable(folder.path()), core::faultCodesFileName};

    void writeFaultFile(const std::string& bytes) {
        writeFile(folder.path() / "Support" / "FaultErrCodes.txt", bytes);
    }
};

TEST_F(FaultDescription, FaultDescriptionLooksTheCodeUpInTheFaultFile) {
    // With no file present, the missing file is reported inside the returned text and no prompt is
    // shown. The code is printed as two uppercase hex digits and H, so 10 gives 0AH.
    EXPECT_EQ(core::FaultDescription(faultTexts, prompter, 10),
              "Fault Code (0AH): --- Fault File Not Found ---");

    // The file checks key matching and values. Lowercase "0a" matches code 10. The quotes keep the
    // comma inside the text. Of the two 0A lines, the first wins. Code -1 matches FFFF. The single
    // byte B0 comes back as the UTF-8 degree sign. A code with no line, such as 42H, gives an
    // empty text.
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
        EXPECT_EQ(core::FaultDescription(faultTexts, prompter, code), description) << code;
    }
    // A readable file, even with odd lines, never prompts.
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(FaultDescription, ADamagedFaultFileIsReportedOnceNotOnEveryCall) {
    // The second line has no comma, so reading stops there. Lines before it stay usable.
    writeFaultFile("0A,Found before the damage\r\n0B\r\n");
    prompter.answer(link::Answer::Ok);

    EXPECT_EQ(core::FaultDescription(faultTexts, prompter, 10),
              "Fault Code (0AH): Found before the damage");
    // Code 42H is not found, so each call would look again. The message below must still appear
    // only once across all four lookups.
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_EQ(core::FaultDescription(faultTexts, prompter, 0x42), "Fault Code (42H): ");

    const link::Message damaged{"Error Number = 62\r\n\r\nInput past end of file",
                                "RSComm FaultDescription", link::Icon::Information,
                                link::Buttons::Ok};
    // Exactly one message is shown, with error number 62 and an Ok button. The Ok queued earlier
    // answers it.
    EXPECT_EQ(prompter.messages(), std::vector<link::Message>{damaged});
}

// The files shipped beside the program hold every code the target board window explains.
TEST(ShippedCodeFiles, ReadWholeAndHoldTheCodesTheProgramLooksUp) {
    // VARNOX_PROGRAM_DIR is the folder the build copies the shipped files into.
    core::CodeTextFile faults(core::Places::portable(VARNOX_PROGRAM_DIR), core::faultCodesFileName);
    core::CodeTextFile comm(core::Places::portable(VARNOX_PROGRAM_DIR), core::commCodesFileName);
    // This stops the test here, because the lines below dereference table().
    ASSERT_TRUE(faults.table() && comm.table()) << "not copied into " << VARNOX_PROGRAM_DIR;
    EXPECT_FALSE(faults.table()->damage);
    EXPECT_FALSE(comm.table()->damage);
    // Codes 0 to 122 must each be found under the key hexCode makes. This also checks that
    // hexCode's form matches the file's keys, such as "5A".
    for (int code = 0; code <= 122; ++code) {
        EXPECT_NE(faults.table()->first(core::hexCode(code)), nullptr) << code;
    }
    EXPECT_EQ(*faults.table()->first("5A"), "Board temperature above 70 \u00B0C");
    EXPECT_NE(comm.table()->first("00"), nullptr);
    EXPECT_EQ(*comm.table()->first("08"), "Network address out of range, must be 1 to 32");
}

}  // namespace
}  // namespace varnox::testing
