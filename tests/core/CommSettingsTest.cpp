/*
 * Tests how opening the link reads Support/RSPort.cfg for a port number and speed, keeps or
 * repairs that file, and shows a Retry/Cancel box titled "RSComm InitializeRSComm" when something
 * is wrong. Each case runs OpenRSComm on the fixture's link and fake port, then checks the port
 * number, the settings string, the file's bytes and the prompter's messages. Retry rewrites the
 * file with the values the port was given, and Cancel leaves the port closed. Settings passed
 * directly to OpenRSComm never touch the folder. fileFaultFor is checked for the errno values it
 * names.
 */
#include <sys/stat.h>

#include "../support/LinkFixture.h"
#include "core/CommSettingsFile.h"
#include "core/Places.h"

namespace varnox::testing {
namespace {

struct SettingsCase {
    const char* name;
    // fileAfter is the exact content the file must hold after the open.
    std::optional<std::string> fileContent;  // none: no file at all
    int port;
    std::string settings;
    std::string fileAfter;
};

class CommSettingsFileTest : public LinkFixture,
                             public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(CommSettingsFileTest, ConfiguresThePortAndKeepsOrRepairsTheFile) {
    const SettingsCase& c = GetParam();
    const auto file = folder.path() / "Support" / "RSPort.cfg";
    // With no content given, no file is written, which is the Missing case.
    if (c.fileContent) writeFile(file, *c.fileContent);

    core::OpenRSComm(rs, port);

    EXPECT_TRUE(rs.OnlineMode);
    EXPECT_EQ(port.portNumber(), c.port);
    EXPECT_EQ(port.settings(), c.settings);
    EXPECT_EQ(readFile(file), c.fileAfter);
    EXPECT_TRUE(prompter.shown().empty());
}

// Only a missing or empty file is written anew as "1,9600". A port of 0 is used as 1 and a port of
// 150 is used as 99, and a speed of 4800 becomes 9600. In each of these the file keeps its
// original content.
INSTANTIATE_TEST_SUITE_P(
    Forms, CommSettingsFileTest,
    ::testing::Values(
        SettingsCase{"Missing", std::nullopt, 1, "9600,n,8,1", "1,9600\r\n"},
        SettingsCase{"Empty", "", 1, "9600,n,8,1", "1,9600\r\n"},
        SettingsCase{"LinkForm", "4,19200\r\n", 4, "19200,n,8,1", "4,19200\r\n"},
        SettingsCase{"CommPortWindowForm", "1, 9600 \r\n", 1, "9600,n,8,1", "1, 9600 \r\n"},
        SettingsCase{"PortZero", "0,9600\r\n", 1, "9600,n,8,1", "0,9600\r\n"},
        SettingsCase{"PortTooHigh", "150,19200\r\n", 99, "19200,n,8,1", "150,19200\r\n"},
        SettingsCase{"OddSpeed", "3,4800\r\n", 3, "9600,n,8,1", "3,4800\r\n"},
        SettingsCase{"NoLineEnd", "2,19200", 2, "19200,n,8,1", "2,19200"}),
    [](const auto& info) { return info.param.name; });

TEST_F(LinkFixture, SettingsFolderIsFoundWhateverItsCase) {
    writeFile(folder.path() / "support" / "RSPort.cfg", "7,9600\r\n");
    // This test builds its own link from the settings path, so the lower-case "support" folder is
    // the one used and no "Support" folder is created.
    link::RSComm link(core::Places::portable(folder.path()).commSettingsFile(), prompter, clock);

    core::OpenRSComm(link, port);

    EXPECT_EQ(port.portNumber(), 7);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Support"));
    EXPECT_EQ(link.CommSettingsFile(), folder.path() / "support" / "RSPort.cfg");
    // The link built here is closed before it goes out of scope.
    link.CloseRSComm();
}

// The box text is "Error Number = ", the number, two CR LF pairs and then the fault's text, shown
// with a critical icon and Retry/Cancel buttons.
link::Message settingsBox(const std::string& numberAndText) {
    return {"Error Number = " + numberAndText, "RSComm InitializeRSComm", link::Icon::Critical,
            link::Buttons::RetryCancel};
}

TEST_F(LinkFixture, DamagedSettingsFileIsRepairedByRetry) {
    const auto file = folder.path() / "Support" / "RSPort.cfg";
    // "COM2,fast" gives Type mismatch (13), and Retry then writes the defaults "1,9600".
    writeFile(file, "COM2,fast\r\n");
    prompter.answer(link::Answer::Retry);

    core::OpenRSComm(rs, port);

    EXPECT_EQ(prompter.messages(),
              std::vector<link::Message>{settingsBox("13\r\n\r\nType mismatch")});
    EXPECT_EQ(readFile(file), "1,9600\r\n");
    EXPECT_TRUE(rs.OnlineMode);
}

TEST_F(LinkFixture, SettingsFileWithoutSpeedKeepsThePortReadSoFar) {
    const auto file = folder.path() / "Support" / "RSPort.cfg";
    // The port 5 already read is kept, and only the missing speed is filled in as 9600 when the
    // file is written back.
    writeFile(file, "5\r\n");
    prompter.answer(link::Answer::Retry);

    core::OpenRSComm(rs, port);

    EXPECT_EQ(prompter.messages(),
              std::vector<link::Message>{settingsBox("62\r\n\r\nInput past end of file")});
    EXPECT_EQ(readFile(file), "5,9600\r\n");
    EXPECT_EQ(port.portNumber(), 5);
}

// The port refuses its settings: the file is rewritten with the corrected values, not with
// what it held.
TEST_F(LinkFixture, SettingsRefusedByThePortRewriteTheCorrectedValues) {
    const auto file = folder.path() / "Support" / "RSPort.cfg";
    writeFile(file, "150,4800\r\n");
    // The port refuses the next settings with 8015. After Retry the file holds the corrected
    // "99,9600", not the "150,4800" it had.
    port.refuseNextSettings({8015, "COM99", "Invalid port settings"});
    prompter.answer(link::Answer::Retry);

    core::OpenRSComm(rs, port);

    EXPECT_EQ(prompter.messages(),
              std::vector<link::Message>{settingsBox("8015\r\n\r\nInvalid port settings")});
    EXPECT_EQ(readFile(file), "99,9600\r\n");
    EXPECT_EQ(port.portNumber(), 99);
    EXPECT_EQ(port.settings(), "9600,n,8,1");
    EXPECT_TRUE(rs.OnlineMode);
}

// Settings given by the caller (the command line's port and speed) stand as given, and the
// program folder is left as it was.
TEST_F(LinkFixture, GivenSettingsConfigureThePortWithoutTheSettingsFile) {
    // Port 4 at 19200 are used as given, and the program folder stays empty.
    rs.OpenRSComm(port, {4, "19200"});

    EXPECT_TRUE(rs.OnlineMode);
    EXPECT_EQ(port.portNumber(), 4);
    EXPECT_EQ(port.settings(), "19200,n,8,1");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(LinkFixture, GivenSettingsRefusedByThePortAreBoxedAndWriteNoFile) {
    port.refuseNextSettings({8015, "COM4", "Invalid port settings"});
    prompter.answer(link::Answer::Retry);

    rs.OpenRSComm(port, {4, "19200"});

    EXPECT_EQ(prompter.messages(),
              std::vector<link::Message>{settingsBox("8015\r\n\r\nInvalid port settings")});
    EXPECT_TRUE(rs.OnlineMode);
    EXPECT_EQ(port.settings(), "19200,n,8,1");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(LinkFixture, CancelledSettingsBoxLeavesThePortClosed) {
    writeFile(folder.path() / "Support" / "RSPort.cfg", "x\r\n");
    prompter.answer(link::Answer::Cancel);

    // After Cancel the link is neither online nor open, initFailed is set and nothing has been
    // sent.
    core::OpenRSComm(rs, port);

    EXPECT_EQ(prompter.shown().size(), 1u);
    EXPECT_FALSE(rs.OnlineMode);
    EXPECT_TRUE(rs.initFailed());
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(sent().empty());
}

TEST_F(LinkFixture, UnwritableSettingsFolderIsReportedNotCrashedOn) {
    // A file where the Support folder should be: the folder cannot be created.
    writeFile(folder.path() / "Support", "not a folder");
    prompter.answer(link::Answer::Cancel);

    core::OpenRSComm(rs, port);

    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].message, settingsBox("76\r\n\r\nPath not found"));
    EXPECT_FALSE(rs.OnlineMode);
}

// A FIFO opened for reading would wait for a writer for ever; it is refused like a damaged
// file. The settings written back go into the FIFO or the device, which stay what they are.
TEST_F(LinkFixture, SettingsFileThatIsNoRegularFileIsRefusedNotWaitedOnNorReplaced) {
    const auto file = folder.path() / "Support" / "RSPort.cfg";
    std::filesystem::create_directories(file.parent_path());
    // Each pass clears the prompter and removes the file at the end, so the next kind can be
    // created at the same path.
    for (const std::string kind : {"fifo", "link to a device"}) {
        SCOPED_TRACE(kind);
        if (kind == "fifo") {
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        } else {
            std::filesystem::create_symlink("/dev/null", file);
        }
        prompter.clear();
        prompter.answer(link::Answer::Cancel);

        core::OpenRSComm(rs, port);

        ASSERT_EQ(prompter.shown().size(), 1u);
        EXPECT_EQ(prompter.shown()[0].message, settingsBox("75\r\n\r\nPath/File access error"));
        EXPECT_FALSE(rs.OnlineMode);
        // The FIFO is still a FIFO afterwards, and the link still points at /dev/null, which stays
        // a character device.
        EXPECT_EQ(std::filesystem::is_fifo(file), kind == "fifo");
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
        std::filesystem::remove(file);
    }
}

TEST(FileFaults, FailedFileOperationsAreNamedForWhatWentWrong) {
    using namespace core::fileFault;
    const std::pair<int, core::FileFault> cases[] = {
        {EACCES, permissionDenied}, {EROFS, permissionDenied}, {ENOENT, pathNotFound},
        {ENOSPC, diskFull},         {EIO, fileAccessError},
    };
    for (const auto& [errorNumber, fault] : cases) {
        EXPECT_EQ(core::fileFaultFor(errorNumber), fault) << errorNumber;
    }
}

}  // namespace
}  // namespace varnox::testing
