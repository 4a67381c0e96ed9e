// Reading a board's program back into a program file set, over the in-process board.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "../support/FileSizeLimit.h"
#include "ProgramFixture.h"
#include "sim/IntelHex.h"

namespace varnox::testing {
namespace {

using link::Answer;
using link::Icon;
using link::Message;

// The identity area starts at 0xEFF0. It holds eight name bytes, then the checksum byte, then the
// revision byte.
constexpr int identByte = 61424;

// Every upload result box has the title "Program Upload" and a single Ok button.
Message box(const std::string& text, Icon icon) {
    return {text, "Program Upload", icon, link::Buttons::Ok};
}

const Message notComplete =
    box("Program Upload Not Complete!\r\n\r\nHEX file not created.", Icon::Critical);
const Message complete = box("Program Upload Complete!", Icon::Information);

// Takes the address times seven plus its high byte, kept to eight bits. For example,
// patternByte(0x2345) = (0xF6E3 + 0x23) & 0xFF = 0x06, so the noisy tests expect 6 and, with one
// bit flipped, 7.
std::uint8_t patternByte(std::size_t address) {
    return static_cast<std::uint8_t>(address * 7 + (address >> 8));
}

// Stops the upload when the block at `stopAt` is about to be read.
class Stopper final : public core::ProgramTransferObserver {
public:
    // With the default empty stop address the stopper only records addresses.
    explicit Stopper(std::string stopAt = {}) : m_stopAt(std::move(stopAt)) {}
    std::vector<std::string> addresses;
    void programProgress(const core::ProgramTransferState& state, std::size_t,
                         std::size_t) override {
        // Only block reads are recorded; the identity read is skipped, so the recorded addresses
        // are block addresses only.
        if (!state.ReadingIdent) addresses.push_back(state.CurrentProgramAdd);
    }
    // Requests a stop once the most recently recorded block address equals m_stopAt.
    bool stopRequested() override { return !addresses.empty() && addresses.back() == m_stopAt; }

private:
    std::string m_stopAt;
};

class ProgramUploadTest : public ProgramFixture {
protected:
    std::filesystem::path program;
    const std::string oldRevision = "OLDPROG 0102\r\n";
    const std::string oldHex =
        ":0120000055"
        "8A\r\n:00000001FF\r\n";
    const std::string oldConfiguration = "old configuration\r\n";

    // Fills 0x2000 to 0xFFFF with the pattern first, then overwrites the identity area that lies
    // inside that range. Reversing the order would erase the name "ABC", the checksum 0xAF and the
    // revision 5.
    void SetUp() override {
        for (std::size_t a = 0x2000; a < 0x10000; ++a) {
            board.memory().setByte(static_cast<std::uint16_t>(a), patternByte(a));
        }
        const std::string ident{'A', 'B', 'C', 0, 0, 0, 0, 0};
        for (int i = 0; i < 8; ++i) board.memory().setByte(identByte + i, ident[i]);
        board.memory().setByte(identByte + 8, 0xAF);
        board.memory().setByte(identByte + 9, 0x05);
        goOnline();
    }

    // The development system's upper-case names, holding another upload's files.
    void selectProgram(char boardType) {
        // The board type is the first character of the program file. Each call rewrites all four
        // files, so every case starts from the old contents.
        program = folder.write("UP.TVR", std::string(1, boardType) + "\r\n");
        folder.write("UP.REV", oldRevision);
        folder.write("UP.HEX", oldHex);
        folder.write("UP.LCF", oldConfiguration);
        // UploadProgram does nothing unless upload mode is on, so the mode is set after the file
        // is chosen.
        programs.UploadFile(program);
        programs.setInUploadMode(true);
    }

    std::string file(const char* name) const { return readFile(folder.path() / name); }

    // The folder holds exactly five entries: the four files of the set and the settings folder.
    void expectOldFilesKept() const {
        EXPECT_EQ(file("UP.REV"), oldRevision);
        EXPECT_EQ(file("UP.HEX"), oldHex);
        EXPECT_EQ(file("UP.LCF"), oldConfiguration);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                                std::filesystem::directory_iterator()),
                  5)  // the set and the settings folder: no new or temporary file
            << "a file was added beside the set";
    }

    // The image in the HEX file, read by the board's own reader: address and data per record.
    std::vector<sim::HexBlock> uploadedImage() const {
        // readIntelHex returns either an error string or the list of records.
        const auto image = sim::readIntelHex(file("UP.HEX"));
        if (const auto* error = std::get_if<std::string>(&image)) {
            ADD_FAILURE() << "the HEX file does not read back: " << *error;
            return {};
        }
        return std::get<std::vector<sim::HexBlock>>(image);
    }

    // Expects contiguous 16-byte records starting at `first`. For 0x2000 to 0x3FFF that is 0x2000
    // / 16 = 512 records.
    void expectImageOf(std::size_t first, std::size_t last) const {
        const auto blocks = uploadedImage();
        ASSERT_EQ(blocks.size(), (last + 1 - first) / 16);
        for (std::size_t r = 0; r < blocks.size(); ++r) {
            const std::size_t address = first + 16 * r;
            ASSERT_EQ(blocks[r].address, address);
            ASSERT_EQ(blocks[r].bytes.size(), 16u);
            for (std::size_t i = 0; i < 16; ++i) {
                ASSERT_EQ(blocks[r].bytes[i], board.memory().byte(address + i)) << address + i;
            }
        }
    }
};

// Board '4' covers 0x2000 to 0x3FFF. That gives 512 data records plus the end record, 513 CRLF
// lines. The observer sees one more address after the last record at 3FF0H.
TEST_F(ProgramUploadTest, WritesTheRevisionAndEveryRecordOfTheBoardsRange) {
    selectProgram('4');
    Stopper observer;
    programs.setProgramObserver(&observer);
    prompter.answer(Answer::Ok);

    EXPECT_TRUE(programs.UploadProgram());

    EXPECT_EQ(prompter.messages(), std::vector<Message>{complete});
    EXPECT_EQ(file("UP.REV"), (std::string{'A', 'B', 'C', 0, 0, 0, 0, 0} + ":?05\r\n"));
    // Board '4' has no configuration, so its configuration file stays as it was.
    EXPECT_EQ(file("UP.LCF"), oldConfiguration);  // this board has none
    expectImageOf(0x2000, 0x3FFF);
    const std::string hex = file("UP.HEX");
    EXPECT_EQ(hex.substr(0, 9), ":10200000");
    EXPECT_TRUE(hex.ends_with(":00000001FF\r\n"));
    EXPECT_EQ(std::count(hex.begin(), hex.end(), '\n'), 513);
    EXPECT_EQ(std::count(hex.begin(), hex.end(), '\r'), 513);
    EXPECT_TRUE(std::none_of(hex.begin(), hex.end(), [](char c) { return std::islower(c); }));
    ASSERT_EQ(observer.addresses.size(), 513u);
    EXPECT_EQ(observer.addresses.front(), "2000H");
    EXPECT_EQ(observer.addresses[511], "3FF0H");
    EXPECT_EQ(events.runs, 512);  // once per record
    EXPECT_FALSE(programs.InUploadMode());
    EXPECT_FALSE(programs.ReadingIdent());
    EXPECT_TRUE(rs.OnlineMode);
}

// Bytes 5, 2 and 20 become the codes '2', '2' and '3' at index 35, 38 and 39.
TEST_F(ProgramUploadTest, ConfigurationBoardWritesItsCodesWhereTheDumpReadsThem) {
    board.memory().setByte(8190, 5);
    board.memory().setByte(8189, 2);
    board.memory().setByte(8188, 20);
    selectProgram('8');
    prompter.answer(Answer::Ok);

    EXPECT_TRUE(programs.UploadProgram());

    const std::string line = file("UP.LCF");
    EXPECT_EQ(line, "F" + std::string(34, '0') + "2002" + "3000%\r\n");
    EXPECT_EQ(line.substr(35, 1) + line.substr(38, 2), "223");
    expectImageOf(0x2000, 0x3FFF);
}

// What an upload writes, a dump puts back: the checksum, the revision and the name without its
// control bytes. A line feed or carriage return in the name would break the revision line.
TEST_F(ProgramUploadTest, IdentityWithControlBytesComesBackFromTheRevisionFile) {
    // A line feed or carriage return in the name comes back as NUL. The checksum 0x5A returns as
    // "90" and the revision as "3".
    struct Case {
        const char* what;
        std::string name;  // the eight bytes on the board
        std::string dumped;
    };
    const Case cases[] = {
        {"line feed late", std::string("ABCDEF\nG", 8), std::string("ABCDEF\0G", 8)},
        {"line feed early", std::string("A\nBCDEFG", 8), std::string("A\0BCDEFG", 8)},
        {"carriage returns", std::string("AB\r\rCD\0\0", 8), std::string("AB\0\0CD\0\0", 8)},
        {"never stamped", std::string(8, '\0'), std::string(8, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 8; ++i) board.memory().setByte(identByte + i, c.name[i]);
        board.memory().setByte(identByte + 8, 0x5A);
        board.memory().setByte(identByte + 9, 3);
        selectProgram('4');
        prompter.clear();
        prompter.answer(Answer::Ok);
        ASSERT_TRUE(programs.UploadProgram());
        // Overwrites all ten identity bytes with 'X', so only the dump can restore the expected
        // values.
        for (int i = 0; i < 10; ++i) board.memory().setByte(identByte + i, 'X');

        programs.DownloadFile(program);
        ASSERT_TRUE(programs.ValidProgram()) << file("UP.REV");
        EXPECT_EQ(programs.selectedProgram().checksum, "90");
        EXPECT_EQ(programs.selectedProgram().revision, "3");
        prompter.answer(Answer::Yes);
        prompter.answer(Answer::Ok);
        ASSERT_TRUE(programs.DumpProgram());

        std::string dumped;
        for (int i = 0; i < 8; ++i) dumped += static_cast<char>(board.memory().byte(identByte + i));
        EXPECT_EQ(dumped, c.dumped);
        EXPECT_EQ(board.memory().byte(identByte + 8), 0x5A);
        EXPECT_EQ(board.memory().byte(identByte + 9), 3);
    }
}

// Position 39 holds one digit: 12 would be read back as 1 and shift the code after it, so a
// board that holds more is refused before anything is read or written.
TEST_F(ProgramUploadTest, ConfigurationValueTheFileCannotHoldWritesNoFile) {
    // Byte 8189 holds 12, which the one-digit code cannot hold. The upload is refused before the
    // board is read.
    board.memory().setByte(8190, 5);
    board.memory().setByte(8189, 12);
    board.memory().setByte(8188, 20);
    selectProgram('8');
    prompter.answer(Answer::Ok);

    EXPECT_FALSE(programs.UploadProgram());

    EXPECT_EQ(prompter.messages(),
              std::vector<Message>{box("Program Upload Not Complete!\r\n\r\nProgram "
                                       "Configuration Byte 8189 Holds 12; the Configuration File "
                                       "Can Hold Only 0 to 9.\r\n\r\nNo Program File was "
                                       "Written.",
                                       Icon::Critical)});
    expectOldFilesKept();
    EXPECT_TRUE(rs.OnlineMode);
    EXPECT_FALSE(programs.InUploadMode());
}

// Read mode cannot reach FF00H-FFFFH: an address high byte of 0xFF is the attention byte.
TEST_F(ProgramUploadTest, RangeReachingFFFFStopsBeforeThePageReadModeCannotReach) {
    // Board '2' starts at 0x5000 and would reach 0xFFFF, but it stops at 0xFEFF.
    selectProgram('2');
    prompter.answer(Answer::Ok);

    EXPECT_TRUE(programs.UploadProgram());

    EXPECT_EQ(prompter.messages(),
              std::vector<Message>{box("Program Upload Complete!\r\n\r\nAddresses FF00H to "
                                       "FFFFH Cannot be Read From the Target Board and are Not "
                                       "in the HEX File.",
                                       Icon::Information)});
    // (0xFEFF + 1 - 0x5000) / 16 = 0xAF0 records, which is 2800.
    expectImageOf(0x5000, 0xFEFF);
}

// `answers` are queued for the boxes the failure raises, and `boxes` is how many are expected.
struct FailureCase {
    const char* what;
    std::function<void(sim::Board&, core::ProgramTransfer&)> arrange;
    std::vector<Answer> answers;
    std::size_t boxes;
};

TEST_F(ProgramUploadTest, FailedOrStoppedUploadLeavesTheOldFilesByteForByte) {
    Stopper stopper("2100H");
    const FailureCase cases[] = {
        {"wrong echo in the memory",
         // An address high byte: read mode, the identity and the configuration take 28 bytes.
         [](sim::Board& b, core::ProgramTransfer&) {
             // The fault offset counts from the bytes received so far. 201 lands in the memory
             // read, past the 28 bytes of read mode, identity and configuration.
             b.faults().wrongEchoOn = b.bytesReceived() + 201;
         },
         {Answer::Ok},
         1},
        {"wrong echo in the identity",
         [](sim::Board& b, core::ProgramTransfer&) {
             // Offset 7 lands inside the identity read.
             b.faults().wrongEchoOn = b.bytesReceived() + 7;
         },
         {Answer::Ok},
         1},
        {"board gone silent",
         [](sim::Board& b, core::ProgramTransfer&) {
             // The silent board raises a link box, answered Cancel, before the Not Complete box.
             b.faults().silentAfter = b.bytesReceived() + 300;
         },
         {Answer::Cancel, Answer::Ok},
         2},
        {"adapter pulled out, no link box",
         [this](sim::Board&, core::ProgramTransfer&) {
             // With the device-loss question turned off, only the Not Complete box appears.
             rs.setAskOnDeviceLoss(false);
             port.unplugAfter(300);
         },
         {Answer::Ok},
         1},
        {"stopped",
         [&stopper](sim::Board&, core::ProgramTransfer& programs) {
             // The stopper halts the upload at block 2100H with no box at all.
             programs.setProgramObserver(&stopper);
         },
         {},
         0},
    };
    // After each case the faults, the observer, the plug, the device-loss question and the online
    // state are all reset, so the next case starts clean.
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        selectProgram('8');
        prompter.clear();
        c.arrange(board, programs);
        for (const Answer a : c.answers) prompter.answer(a);

        EXPECT_FALSE(programs.UploadProgram());

        expectOldFilesKept();
        EXPECT_EQ(prompter.messages().size(), c.boxes);
        if (c.boxes > 0) {
            EXPECT_EQ(prompter.messages().back(), notComplete);
        }
        EXPECT_FALSE(programs.InUploadMode());
        board.faults() = {};
        programs.setProgramObserver(nullptr);
        port.plugIn();
        rs.setAskOnDeviceLoss(true);
        goOnline();
    }
}

TEST_F(ProgramUploadTest, FullDiskLeavesTheOldFiles) {
    selectProgram('4');
    prompter.answer(Answer::Ok);
    {
        // The limit holds only while `limit` is in scope. The 8 KiB image's HEX file exceeds 4096
        // bytes, which raises error 61.
        const FileSizeLimit limit(4096);  // the 8 KiB image's HEX file does not fit
        EXPECT_FALSE(programs.UploadProgram());
    }
    expectOldFilesKept();
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages()[0].title, "RSComm-Upload Program");
    EXPECT_TRUE(prompter.messages()[0].text.starts_with("Error Number = 61\r\n\r\n"))
        << prompter.messages()[0].text;
}

// The three files change together or not at all: a destination that cannot be replaced is
// found before any file of the set changes.
TEST_F(ProgramUploadTest, DestinationThatCannotBeReplacedLeavesEveryFileAsItWas) {
    struct Case {
        const char* what;
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
    };
    // Each blocked destination is made after the set is written, replacing the file of that name.
    const Case cases[] = {
        {"revision file is a folder", "UP.REV",
         [](const auto& path) { std::filesystem::create_directory(path); }},
        {"configuration file is a FIFO", "UP.LCF",
         [](const auto& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"configuration file links to a device", "UP.LCF",
         [](const auto& path) { std::filesystem::create_symlink("/dev/null", path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        selectProgram('8');
        const auto blocked = folder.path() / c.name;
        std::filesystem::remove(blocked);
        c.make(blocked);
        prompter.clear();
        prompter.answer(Answer::Ok);

        EXPECT_FALSE(programs.UploadProgram());

        const Message refused{
            "Error Number = 75\r\n\r\n" + blocked.string() + ": Path/File access error",
            "RSComm-Upload Program", Icon::Information, link::Buttons::Ok};
        EXPECT_EQ(prompter.messages(), std::vector<Message>{refused});
        EXPECT_TRUE(file("UP.HEX") == oldHex) << "the HEX file was replaced";
        if (std::string(c.name) != "UP.REV") {
            EXPECT_EQ(file("UP.REV"), oldRevision);
        }
        // The configuration file is a symbolic link to /dev/null, and /dev/null must still be a
        // character device after the upload.
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 5)
            << "a temporary file was left";
        // partlyReplacedFiles() must be empty, because the refusal comes before any file changes.
        EXPECT_TRUE(programs.partlyReplacedFiles().empty());
        // remove_all clears a folder as well, so the next selectProgram can write the file again.
        std::filesystem::remove_all(blocked);
    }
}

TEST_F(ProgramUploadTest, BoardWithoutProgramMemoryIsRefusedBeforeTheBoardIsRead) {
    // Types '1', '9' and '7' are refused with the same box, and nothing is sent to the board.
    for (const char type : {'1', '9', '7'}) {
        SCOPED_TRACE(type);
        selectProgram(type);
        prompter.clear();
        prompter.answer(Answer::Ok);
        EXPECT_FALSE(programs.UploadProgram());
        EXPECT_EQ(prompter.messages(),
                  std::vector<Message>{box("UP file is for a target board whose program cannot "
                                           "be uploaded.\r\n\r\nHEX file not created.",
                                           Icon::Critical)});
        expectOldFilesKept();
    }
    EXPECT_TRUE(sent().empty());
}

TEST_F(ProgramUploadTest, SelectingAMissingFileForgetsThePreviousOne) {
    selectProgram('4');
    // Choosing a missing file replaces the earlier choice, so the upload fails without sending
    // anything.
    programs.UploadFile(folder.path() / "GONE.TVR");
    programs.setInUploadMode(true);
    prompter.answer(Answer::Ok);

    EXPECT_FALSE(programs.UploadProgram());

    EXPECT_EQ(prompter.messages(), std::vector<Message>{notComplete});
    expectOldFilesKept();
    EXPECT_TRUE(sent().empty());
}

TEST_F(ProgramUploadTest, RunsOnlyInUploadModeAndOnline) {
    selectProgram('4');
    programs.setInUploadMode(false);
    // Outside upload mode the call returns false silently. Offline, it shows a box and clears
    // upload mode.
    EXPECT_FALSE(programs.UploadProgram());
    EXPECT_TRUE(prompter.messages().empty());

    programs.setInUploadMode(true);
    rs.OnlineMode = false;
    prompter.answer(Answer::Ok);
    EXPECT_FALSE(programs.UploadProgram());
    EXPECT_EQ(prompter.messages(),
              std::vector<Message>{
                  box("Program is Currently OFFLINE.\r\n\r\nSwitch to ONLINE MODE to Continue.",
                      Icon::Information)});
    EXPECT_FALSE(programs.InUploadMode());
    EXPECT_TRUE(sent().empty());
    expectOldFilesKept();
}

// The protocol has no check on a data byte: a verified upload reads each record twice and
// outvotes one corrupted answer, which an unverified one writes into the HEX file.
constexpr std::uint16_t noisyByte = 0x2345;

TEST_F(ProgramUploadTest, AVerifiedUploadOutvotesANoisyAnswer) {
    const int good = patternByte(noisyByte);
    for (const bool verify : {false, true}) {
        SCOPED_TRACE(verify ? "verified" : "unverified");
        selectProgram('4');
        // `false` makes only one read of 0x2345 come back with its low bit flipped.
        board.faults().noisyRead = sim::BoardFaults::NoisyRead{noisyByte, false};
        programs.setVerifyUploads(verify);
        prompter.answer(Answer::Ok);

        EXPECT_TRUE(programs.UploadProgram());

        const auto blocks = uploadedImage();
        ASSERT_EQ(blocks.size(), 512u);
        // Record 0x34 starts at 0x2000 + 0x340, so byte 5 of it is 0x2345.
        EXPECT_EQ(blocks[0x34].bytes[5], verify ? good : good ^ 1);
    }
}

TEST_F(ProgramUploadTest, AByteThatNeverReadsTheSameTwiceFailsTheUploadByItsAddress) {
    const int good = patternByte(noisyByte);
    const int flipped = good ^ 1;
    selectProgram('4');
    // `true` makes every read of that byte noisy, so the answers alternate 7, 6, 7, 6, 7.
    board.faults().noisyRead = sim::BoardFaults::NoisyRead{noisyByte, true};
    programs.setVerifyUploads(true);
    prompter.answer(Answer::Ok);
    // Two Ok answers are queued, one for the verify box and one for Not Complete.
    prompter.answer(Answer::Ok);

    EXPECT_FALSE(programs.UploadProgram());

    // The reads are listed in order: flipped, good, flipped, good, flipped.
    const std::string twice = std::to_string(flipped) + ", " + std::to_string(good) + ", ";
    EXPECT_EQ(
        prompter.messages(),
        (std::vector<Message>{{"The value at 2345H read differently each time: " + twice + twice +
                                   std::to_string(flipped) +
                                   ".\r\n\r\nThe line may be noisy. The upload was stopped here.",
                               "Upload Not Verified", Icon::Critical, link::Buttons::Ok},
                              notComplete}));
    expectOldFilesKept();
}

}  // namespace
}  // namespace varnox::testing
