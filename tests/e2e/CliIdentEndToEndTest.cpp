// varnox-cli ident against varnox-board over a real pseudo-terminal.
#include "CliFixture.h"

namespace varnox::testing {
namespace {

// The fault texts shipped beside the program, in the test's program folder.
void copyShippedFaultTexts(const TempFolder& folder) {
    const auto shipped = std::filesystem::path(VARNOX_CLI).parent_path() / "Support";
    std::filesystem::create_directories(folder.path() / "Support");
    for (const char* name : {"FaultErrCodes.txt", "CommErrCodes.txt"}) {
        std::filesystem::copy_file(shipped / name, folder.path() / "Support" / name);
    }
}

TEST_F(CliEndToEnd, IdentPrintsTheProgramFirmwareAndTheFaultWithItsText) {
    copyShippedFaultTexts(folder);
    ControlledBoard controlled(folder, 3, {});
    ASSERT_TRUE(controlled.serving()) << controlled.err();
    EXPECT_EQ(controlled.command("ident LEAK-7 90 3"), "ok");
    EXPECT_EQ(controlled.command("fault-code 0x45"), "ok");
    EXPECT_EQ(controlled.command("set B8179=3 B8178=255"), "ok");

    RunResult ident = cli({"--port", "3", "ident"});

    EXPECT_EQ(ident.status, 0) << ident.err;
    EXPECT_EQ(ident.out,
              "ident LEAK-7\nchecksum 90\nrevision 3\nfirmware 14\n"
              "fault 69 Fault Code (45H): User program called xcall09(), system fault\n"
              "comm 3 Framing error\ncomm 255\n");
    EXPECT_EQ(controlled.stop(), 0) << controlled.err();
}

TEST_F(CliEndToEnd, IdentThatCannotReadTheBoardPrintsNothingAndFails) {
    // The echo of the identity area's first address byte comes back wrong.
    startBoard({"--wrong-echo", "4"});

    RunResult ident = cli({"--port", "3", "ident"});

    EXPECT_EQ(ident.status, 1);
    EXPECT_EQ(ident.out, "");
    EXPECT_EQ(ident.err, "varnox-cli: cannot read the program identity\n");
}

}  // namespace
}  // namespace varnox::testing
