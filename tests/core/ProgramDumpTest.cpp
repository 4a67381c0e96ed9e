// Dumping a program into the board over the in-process board on the fake clock.
#include <sys/stat.h>

#include <algorithm>

#include "../support/ProgramTestFiles.h"
#include "ProgramFixture.h"
#include "core/Journal.h"
#include "link/ProgramLoadRequest.h"

namespace varnox::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using link::Answer;
using link::Icon;
using link::Message;

constexpr int identByte = 61424;

Message box(const std::string& text, Icon icon, const std::string& title = "Program Download") {
    return {text, title, icon, link::Buttons::Ok};
}

const Message notComplete = box("Program Download Not Complete!", Icon::Critical);
const Message complete = box("Program Download Complete!", Icon::Information);

// Writes of a cell in write mode: address high, low, data.
Bytes written(int address, std::uint8_t value) {
    return {static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address & 0xFF),
            value};
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes recordBytes(const core::HexRecord& r) {
    return Bytes{static_cast<std::uint8_t>(r.data.size()),
                 static_cast<std::uint8_t>(r.address >> 8),
                 static_cast<std::uint8_t>(r.address & 0xFF)} +
           r.data;
}

std::uint8_t recordSum(const core::HexRecord& r) {
    unsigned sum = 0;
    for (const std::uint8_t b : recordBytes(r)) sum += b;
    return static_cast<std::uint8_t>(sum);
}

// The identity area written to eight character 0 and checksum and revision 0 before the
// first record, so that a dump that ends partway leaves the board naming no program.
Bytes clearedIdentity() {
    Bytes bytes;
    for (int i = 0; i < 10; ++i) bytes = bytes + written(identByte + i, 0);
    return bytes;
}

// Bytes sent before the first record: write mode, the cleared identity, the load request and
// the fault code, attention, then attention and program mode.
constexpr std::size_t toFirstRecord = 2 + 30 + 6 + 1 + 2;

// Lets the board take a write and then puts the old byte back, as a write-protected cell
// would.
class WriteProtect final : public sim::BoardObserver {
public:
    WriteProtect(sim::Board& board, int first, int count) : m_board(board), m_first(first) {
        for (int i = 0; i < count; ++i) m_old.push_back(board.memory().byte(first + i));
    }
    void catchUp() override {}
    void written(std::uint16_t address) override {
        const int at = address - m_first;
        if (at >= 0 && at < static_cast<int>(m_old.size())) {
            m_board.memory().setByte(address, m_old[at]);
        }
    }

private:
    sim::Board& m_board;
    int m_first;
    std::vector<std::uint8_t> m_old;
};

struct Snapshot {
    std::string address;
    bool writingIdent;
    std::size_t done;
    std::size_t total;
    bool operator==(const Snapshot&) const = default;
};

// The port as the link sees it, noting the size of each write.
class WriteSizes final : public link::ForwardingSerialPort {
public:
    using ForwardingSerialPort::ForwardingSerialPort;
    std::vector<std::size_t> sizes;

    bool write(std::span<const std::uint8_t> bytes) override {
        sizes.push_back(bytes.size());
        return m_inner.write(bytes);
    }
};

class Recorder final : public core::ProgramTransferObserver {
public:
    std::vector<Snapshot> seen;
    void programProgress(const core::ProgramTransferState& state, std::size_t done,
                         std::size_t total) override {
        seen.push_back({state.CurrentProgramAdd, state.WritingIdent, done, total});
    }
};

class ProgramDumpTest : public ProgramFixture {
protected:
    // In the program memory of board type "D", 4000H-BFFFH.
    const std::vector<core::HexRecord> records{{0x4000, patternBytes(16)},  // holds 0xFF
                                               {0x5000, {1, 2, 3}},
                                               {0x5010, {4, 5}}};
    std::optional<Message> confirmation;

    void SetUp() override {
        const std::string oldIdent = "OLDPROG";
        for (std::size_t i = 0; i < oldIdent.size(); ++i) {
            board.memory().setByte(identByte + i, oldIdent[i]);
        }
        board.memory().setByte(identByte + 8, 7);
        board.memory().setByte(identByte + 9, 3);
        goOnline();
    }

    // Writes the program's set and selects it.
    void selectProgram(char boardType, const std::string& hex,
                       std::optional<std::string> configuration = std::nullopt) {
        folder.write("NEW.TVR", std::string(1, boardType) + "\r\n");
        folder.write("NEW.REV", "NEWPROG 0102\r\n");
        folder.write("NEW.HEX", hex);
        if (configuration) folder.write("NEW.LCF", *configuration);
        programs.DownloadFile(folder.path() / "NEW.TVR");
        ASSERT_TRUE(programs.ValidProgram());
        prompter.clear();
    }

    // The user's answer to the confirmation box; the wire is then cleared, so a test sees
    // what the dump sends after it.
    void confirmWith(Answer answer) {
        prompter.respond([this, answer](const Message& m) {
            confirmation = m;
            port.clearWire();
            return answer;
        });
    }

    // Then OK to each of the boxes.
    void expectBoxes(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) prompter.answer(Answer::Ok);
    }

    // The boxes after the confirmation.
    std::vector<Message> boxesAfterConfirmation() const {
        auto all = prompter.messages();
        if (!all.empty() && all.front().buttons == link::Buttons::YesNoCancel) {
            all.erase(all.begin());
        }
        return all;
    }

    bool holdsRecords(std::size_t count) const {
        for (std::size_t r = 0; r < count; ++r) {
            for (std::size_t i = 0; i < records[r].data.size(); ++i) {
                if (board.memory().byte(records[r].address + i) != records[r].data[i]) return false;
            }
        }
        return true;
    }

    // The identity area as a dump leaves it before its first record: the old program is no
    // longer named, nor any other.
    void expectNoProgramNamed() const {
        for (int i = 0; i < 10; ++i) EXPECT_EQ(board.memory().byte(identByte + i), 0) << i;
    }

    std::string boardIdent() const {
        std::string ident;
        for (int i = 0; i < 8; ++i) ident += static_cast<char>(board.memory().byte(identByte + i));
        return ident;
    }
};

TEST_F(ProgramDumpTest, SendsEachRecordAnsweredByItsSumThenStampsTheIdentity) {
    selectProgram('D', hexFile(records));
    Recorder recorder;
    programs.setProgramObserver(&recorder);
    confirmWith(Answer::Yes);
    expectBoxes(1);

    EXPECT_TRUE(programs.DumpProgram());

    ASSERT_TRUE(confirmation);
    EXPECT_EQ(confirmation->title, "Program Download - [NEWPROG ]");
    EXPECT_EQ(confirmation->icon, Icon::Question);
    EXPECT_EQ(confirmation->buttons, link::Buttons::YesNoCancel);
    EXPECT_EQ(confirmation->text,
              "Program to be loaded into module (on disk):\r\n"
              "  Program Ident: \t\tNEWPROG \r\n"
              "  Program Revision: \t\t2\r\n"
              "  Program Checksum: \t1\r\n"
              "  Target Board: \t\tR6800(PLC)\r\n"
              "\r\n"
              "Program currently loaded in module:\r\n"
              "  Program Ident: \t\tOLDPROG\r\n"
              "  Program Revision: \t\t3\r\n"
              "  Program Checksum: \t7\r\n"
              "\r\n"
              "Entire program file will be dumped to the PLC.\r\n"
              "All outputs are off while program dump occurrs.\r\n"
              "\r\n"
              "Do You Wish to Continue?\r\n");
    EXPECT_EQ(boxesAfterConfirmation(), std::vector<Message>{complete});

    // The identity cleared, the load request and a clear fault code, attention, program mode,
    // the records, the exit.
    const Bytes toProgramMode = Bytes{0xFF, 0x02} + clearedIdentity() +
                                written(8181, link::loadRequestValue) + written(8176, 0) +
                                Bytes{0xFF, 0xFF, 0x03};
    ASSERT_EQ(toProgramMode.size(), toFirstRecord);
    const Bytes dumped = toProgramMode + recordBytes(records[0]) + recordBytes(records[1]) +
                         recordBytes(records[2]) + Bytes{0xFF};
    const Bytes sentBytes = sent();
    ASSERT_GE(sentBytes.size(), dumped.size());
    EXPECT_EQ(Bytes(sentBytes.begin(), sentBytes.begin() + dumped.size()), dumped);
    const Bytes answers =
        Bytes{0x55, 0x55} + clearedIdentity() + written(8181, link::loadRequestValue) +
        written(8176, 0) +
        Bytes{0x55, 0x55, 0x55, recordSum(records[0]), recordSum(records[1]), recordSum(records[2]),
              0x55};
    const Bytes received = port.receivedBytes();
    ASSERT_GE(received.size(), answers.size());
    EXPECT_EQ(Bytes(received.begin(), received.begin() + answers.size()), answers);

    // The board restarts for 2 s before the identity goes in.
    const auto& wire = port.wire();
    std::size_t sentSoFar = 0;
    const auto exitByte = std::find_if(wire.begin(), wire.end(), [&](auto& e) {
        return e.direction == sim::Direction::ToBoard && ++sentSoFar == dumped.size();
    });
    const auto exitAnswer = std::find_if(exitByte, wire.end(), [](auto& e) {
        return e.direction == sim::Direction::FromBoard && e.byte == 0x55;
    });
    ASSERT_NE(exitAnswer, wire.end());
    ASSERT_NE(exitAnswer + 1, wire.end());
    EXPECT_GE((exitAnswer + 1)->at - exitAnswer->at, 2s);

    EXPECT_TRUE(holdsRecords(3));
    EXPECT_EQ(boardIdent(), std::string("NEWPROG") + '\0');
    EXPECT_EQ(board.memory().byte(identByte + 8), 1);
    EXPECT_EQ(board.memory().byte(identByte + 9), 2);
    EXPECT_FALSE(programs.ValidProgram());
    EXPECT_TRUE(rs.OnlineMode);
    EXPECT_FALSE(programs.InProgramMode());
    EXPECT_EQ(events.runs, 3);  // once per record
    EXPECT_EQ(recorder.seen, (std::vector<Snapshot>{{"4000H", false, 0, 21},
                                                    {"5000H", false, 16, 21},
                                                    {"5010H", false, 19, 21},
                                                    {"5010H", true, 21, 21},
                                                    {"5010H", false, 21, 21}}));
}

// The board answers nothing before a record's last byte, so the record goes out in one write;
// every other byte of the dump waits for its answer and goes alone.
TEST_F(ProgramDumpTest, EachRecordGoesToTheBoardInOneWrite) {
    WriteSizes counted(port);
    rs.CloseRSComm();
    core::OpenRSComm(rs, counted);
    selectProgram('D', hexFile(records));
    confirmWith(Answer::Yes);
    expectBoxes(1);

    EXPECT_TRUE(programs.DumpProgram());

    std::vector<std::size_t> longer;
    for (const std::size_t size : counted.sizes) {
        if (size != 1) longer.push_back(size);
    }
    EXPECT_EQ(longer, (std::vector<std::size_t>{16 + 3, 3 + 3, 2 + 3}));
    EXPECT_TRUE(holdsRecords(3));
}

// The command line's --yes: the question is still shown, as an OK box, and the dump goes on.
TEST_F(ProgramDumpTest, ConfirmationGivenBeforehandIsShownAndTheDumpGoesOn) {
    selectProgram('D', hexFile(records));
    expectBoxes(2);

    EXPECT_TRUE(programs.DumpProgram(core::DumpConfirmation::Given));

    const auto boxes = prompter.messages();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "Program Download - [NEWPROG ]");
    EXPECT_EQ(boxes[0].icon, Icon::Question);
    EXPECT_EQ(boxes[0].buttons, link::Buttons::Ok);
    EXPECT_EQ(boxes[1], complete);
    EXPECT_FALSE(programs.dumpDeclined());
    EXPECT_TRUE(holdsRecords(3));
}

TEST_F(ProgramDumpTest, ConfigurationBoardGetsItsThreeBytesBeforeProgramMode) {
    // Codes 1, 7, 2 at positions 36, 39, 40.
    selectProgram('8', hexFile({{0x2000, {1, 2, 3}}}), std::string(35, '0') + "1007" + "2000%");
    confirmWith(Answer::Yes);
    expectBoxes(1);
    EXPECT_TRUE(programs.DumpProgram());
    EXPECT_EQ(board.memory().byte(8188), 10);
    EXPECT_EQ(board.memory().byte(8189), 7);
    EXPECT_EQ(board.memory().byte(8190), 3);
    EXPECT_EQ(boxesAfterConfirmation(), std::vector<Message>{complete});
}

// Goes silent once the PC has stored a byte at `address`, as a board that hangs would.
class SilentAfterWriteTo final : public sim::BoardObserver {
public:
    SilentAfterWriteTo(sim::Board& board, int address) : m_board(board), m_address(address) {}
    void catchUp() override {}
    void written(std::uint16_t address) override {
        if (address == m_address) m_board.faults().silent = true;
    }

private:
    sim::Board& m_board;
    int m_address;
};

// A configuration the board does not take is said so, and no record follows.
TEST_F(ProgramDumpTest, ConfigurationTheBoardDoesNotTakeEndsTheDump) {
    selectProgram('8', hexFile({{0x2000, {1, 2, 3}}}), std::string(35, '0') + "1007" + "2000%");
    SilentAfterWriteTo hang(board, 8188);
    board.setObserver(&hang);
    confirmWith(Answer::Yes);
    prompter.answer(Answer::Cancel);  // the no-reply box
    expectBoxes(2);

    EXPECT_FALSE(programs.DumpProgram());
    board.setObserver(nullptr);

    EXPECT_EQ(boxesAfterConfirmation(),
              (std::vector<Message>{noReplyBox(),
                                    box("Could Not Set Program Configuration in PLC!",
                                        Icon::Critical, "Program Config Download"),
                                    notComplete}));
    EXPECT_EQ(board.memory().byte(0x2000), 0);
    EXPECT_TRUE(rs.CommError);
}

// The journal gets one line for a dump that touched the board, none for one declined.
TEST_F(ProgramDumpTest, TheJournalGetsOneSummaryLinePerDump) {
    core::Journal journal(core::Journal::fileIn(folder.path() / "data"));
    rs.setWriteObserver(&journal);
    const link::RSComm::WriteSource source(rs, "Download PROG");
    selectProgram('D', hexFile(records));
    confirmWith(Answer::No);
    EXPECT_FALSE(programs.DumpProgram());
    confirmWith(Answer::Yes);
    expectBoxes(1);
    EXPECT_TRUE(programs.DumpProgram());

    const auto entries = core::readJournal(journal.file()).entries;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].source, "Download PROG");
    EXPECT_EQ(entries[0].parameter, "program NEW");
    EXPECT_EQ(entries[0].newValue, "3 of 3 records sent");
    EXPECT_EQ(entries[0].result, "written");
}

TEST_F(ProgramDumpTest, RefusalsBeforeTheBoardIsTouched) {
    selectProgram('D', hexFile(records));
    const std::string offline =
        "Program is Currently OFFLINE.\r\n\r\nSwitch to ONLINE MODE to Continue.";
    const std::string invalid =
        "Currently Selected Program is Invalid.\r\n\r\nProgram Download Halted!";

    confirmWith(Answer::No);  // declined: the selection stays
    EXPECT_FALSE(programs.DumpProgram());
    EXPECT_TRUE(programs.dumpDeclined());
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(programs.ValidProgram());
    EXPECT_TRUE(rs.OnlineMode);

    rs.OnlineMode = false;
    expectBoxes(1);
    EXPECT_FALSE(programs.DumpProgram());
    EXPECT_FALSE(programs.dumpDeclined());
    rs.OnlineMode = true;

    programs.DownloadFile(folder.path() / "missing.tvr");
    expectBoxes(1);
    EXPECT_FALSE(programs.DumpProgram());

    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(programs.InProgramMode());
    EXPECT_EQ(boxesAfterConfirmation(),
              (std::vector<Message>{box(offline, Icon::Information), box(invalid, Icon::Warning)}));
}

TEST_F(ProgramDumpTest, MissingOrEmptyHexFileEndsBeforeAnythingIsSent) {
    const auto hexPath = (folder.path() / "NEW.HEX").string();
    selectProgram('D', "");
    confirmWith(Answer::Yes);
    expectBoxes(1);
    EXPECT_FALSE(programs.DumpProgram());
    std::filesystem::remove(folder.path() / "NEW.HEX");
    confirmWith(Answer::Yes);
    expectBoxes(1);
    EXPECT_FALSE(programs.DumpProgram());

    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(rs.OnlineMode);
    EXPECT_TRUE(programs.ValidProgram());
    const auto boxes = prompter.messages();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[1],
              box(hexPath + " File is Not Valid\r\n\r\nProgram Downloaded Halted", Icon::Warning));
    EXPECT_EQ(boxes[3], box(hexPath + " File Does Not Exist.\r\n\r\nProgram Downloaded Halted",
                            Icon::Information));
}

TEST_F(ProgramDumpTest, HexFileThatIsNotAFileIsAPathFileAccessError) {
    for (const char* kind : {"folder", "fifo"}) {
        SCOPED_TRACE(kind);
        selectProgram('D', "");
        const auto hex = folder.path() / "NEW.HEX";
        std::filesystem::remove(hex);
        if (std::string(kind) == "folder") {
            std::filesystem::create_directory(hex);
        } else {
            ASSERT_EQ(::mkfifo(hex.c_str(), 0600), 0);
        }
        confirmWith(Answer::Yes);
        expectBoxes(1);

        EXPECT_FALSE(programs.DumpProgram());

        EXPECT_TRUE(sent().empty());
        EXPECT_EQ(boxesAfterConfirmation(),
                  std::vector<Message>{box("Error Number = 75\r\n\r\nPath/File access error",
                                           Icon::Information, "RSComm DumpProgram")});
        EXPECT_FALSE(programs.ValidProgram());
        std::filesystem::remove(hex);
        prompter.clear();
        rs.OnlineMode = true;
    }
}

// A bad line anywhere, or a file too large to be an image, is found before the first byte:
// the board is never left with half a program.
TEST_F(ProgramDumpTest, DamagedHexFileSendsNothing) {
    const std::string badLast = core::hexDataRecord(0x4000, records[0].data) + "\r\n" +
                                ":0120000055"
                                "8B\r\n:00000001FF\r\n";
    const std::string oversize(core::largestHexFile + 1, '0');
    for (const std::string& hex : {badLast, oversize}) {
        selectProgram('D', hex);
        confirmWith(Answer::Yes);
        expectBoxes(1);
        EXPECT_FALSE(programs.DumpProgram());
        EXPECT_TRUE(sent().empty());
        EXPECT_EQ(boxesAfterConfirmation(),
                  std::vector<Message>{box("Currently Selected Program is Invalid.\r\n\r\n"
                                           "Program Download Halted!",
                                           Icon::Warning, "Program Dump")});
        EXPECT_FALSE(programs.ValidProgram());
        EXPECT_TRUE(rs.OnlineMode);
    }
}

// A record over an earlier one or outside the board's program memory would give the board
// another image than the file shows, or overwrite its working cells: the dump is refused
// before anything is sent, naming the first such line.
TEST_F(ProgramDumpTest, OverlapOrRecordOutsideTheBoardsMemoryIsRefusedNamingItsLine) {
    const auto hexPath = (folder.path() / "NEW.HEX").string();
    struct Case {
        std::vector<core::HexRecord> image;
        std::string says;
    };
    const Case cases[] = {
        {{{0x4000, patternBytes(16)}, {0x5000, {1}}, {0x4008, {1, 2}}}, " Line 3 Overlaps Line 1."},
        {{{0x4000, {1}}, {0x2000, {2}}, {0xC000, {3}}},
         " Line 2 is Outside the Program Memory of the R6800(PLC) (4000H to BFFFH)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        selectProgram('D', hexFile(c.image));
        confirmWith(Answer::Yes);
        expectBoxes(1);

        EXPECT_FALSE(programs.DumpProgram());

        EXPECT_TRUE(sent().empty());
        EXPECT_EQ(
            boxesAfterConfirmation(),
            std::vector<Message>{box("Currently Selected Program is Invalid.\r\n\r\n" + hexPath +
                                         c.says + "\r\n\r\nProgram Download Halted!",
                                     Icon::Warning, "Program Dump")});
        EXPECT_FALSE(programs.ValidProgram());
        EXPECT_TRUE(rs.OnlineMode);
        prompter.clear();
    }
}

TEST_F(ProgramDumpTest, BoardRefusingProgramModeGetsNoRecordAndIsReleased) {
    selectProgram('D', hexFile(records));
    board.faults().refuseProgramMode = true;
    confirmWith(Answer::Yes);
    expectBoxes(1);

    EXPECT_FALSE(programs.DumpProgram());

    const Bytes expected = Bytes{0xFF, 0x02} + clearedIdentity() +
                           written(8181, link::loadRequestValue) + written(8176, 0) +
                           Bytes{0xFF, 0xFF, 0x03, 0xFF};
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(port.receivedBytes().back(), 0x55);  // released: attention taken
    EXPECT_EQ(boxesAfterConfirmation(), std::vector<Message>{notComplete});
    EXPECT_FALSE(holdsRecords(1));
    expectNoProgramNamed();
    EXPECT_FALSE(rs.OnlineMode);
    EXPECT_FALSE(programs.InProgramMode());
}

TEST_F(ProgramDumpTest, WrongSumHaltsBeforeTheNextRecord) {
    selectProgram('D', hexFile(records));
    board.faults().wrongSumOnRecord = 2;
    confirmWith(Answer::Yes);
    expectBoxes(1);

    EXPECT_FALSE(programs.DumpProgram());

    EXPECT_EQ(boxesAfterConfirmation(),
              std::vector<Message>{box("Checksum Error, Program Download Halted!", Icon::Warning)});
    EXPECT_TRUE(holdsRecords(2));
    EXPECT_EQ(board.memory().byte(0x5010), 0);
    expectNoProgramNamed();
    EXPECT_FALSE(rs.OnlineMode);
    EXPECT_TRUE(programs.ValidProgram());  // the same dump may simply be tried again
}

TEST_F(ProgramDumpTest, SilentBoardInARecordIsGivenOneSecondAndNoAttentionByte) {
    selectProgram('D', hexFile(records));
    prompter.respond([this](const Message&) {
        port.clearWire();
        // Hangs five bytes into the first record.
        board.faults().silentAfter = board.bytesReceived() + toFirstRecord + 5;
        return Answer::Yes;
    });
    expectBoxes(1);

    EXPECT_FALSE(programs.DumpProgram());

    const auto& shown = prompter.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].message.text, "Checksum Error, Program Download Halted!");
    const auto lastSent = port.wire().back();
    EXPECT_EQ(lastSent.direction, sim::Direction::ToBoard);
    EXPECT_EQ(lastSent.byte, records[0].data.back());  // no attention byte after the record
    EXPECT_EQ(shown[1].at - lastSent.at, 1s);
    EXPECT_FALSE(rs.CommError);
    expectNoProgramNamed();
}

// With no link box for a vanished device, the dump's own box is what tells the user.
TEST_F(ProgramDumpTest, AdapterPulledOutInARecordEndsTheDumpUnstamped) {
    rs.setAskOnDeviceLoss(false);
    selectProgram('D', hexFile(records));
    prompter.respond([this](const Message&) {
        port.unplugAfter(toFirstRecord + recordBytes(records[0]).size() + 5);
        return Answer::Yes;
    });
    expectBoxes(1);

    EXPECT_FALSE(programs.DumpProgram());

    EXPECT_EQ(boxesAfterConfirmation(),
              std::vector<Message>{box("Checksum Error, Program Download Halted!", Icon::Warning)});
    EXPECT_FALSE(holdsRecords(2));
    EXPECT_FALSE(rs.OnlineMode);
    expectNoProgramNamed();
}

TEST_F(ProgramDumpTest, BoardStayingInProgramModeIsNotStamped) {
    selectProgram('D', hexFile(records));
    board.faults().refuseProgramExit = true;
    confirmWith(Answer::Yes);
    expectBoxes(1);

    EXPECT_FALSE(programs.DumpProgram());

    EXPECT_EQ(boxesAfterConfirmation(),
              std::vector<Message>{box("PLC did not Exit Program Mode!", Icon::Critical)});
    EXPECT_EQ(sent().back(), 0xFF);
    expectNoProgramNamed();
    EXPECT_FALSE(rs.OnlineMode);
}

TEST_F(ProgramDumpTest, IdentityThatDoesNotReadBackIsNoSuccess) {
    selectProgram('D', hexFile(records));
    WriteProtect protect(board, identByte, 10);
    board.setObserver(&protect);
    confirmWith(Answer::Yes);
    expectBoxes(2);

    EXPECT_FALSE(programs.DumpProgram());
    board.setObserver(nullptr);

    EXPECT_EQ(boxesAfterConfirmation(),
              (std::vector<Message>{
                  box("Could Not Send Program Ident and Revision to PLC!", Icon::Critical),
                  notComplete}));
    EXPECT_TRUE(holdsRecords(3));
    EXPECT_FALSE(rs.OnlineMode);
    EXPECT_FALSE(programs.ValidProgram());
}

TEST_F(ProgramDumpTest, LinkFailureWhileStampingEndsNotComplete) {
    selectProgram('D', hexFile(records));
    prompter.respond([this](const Message&) {
        // Hangs after program mode, once the identity writes begin.
        const std::size_t toExit = toFirstRecord + recordBytes(records[0]).size() +
                                   recordBytes(records[1]).size() + recordBytes(records[2]).size() +
                                   1;
        board.faults().silentAfter = board.bytesReceived() + toExit + 2 + 4;
        return Answer::Yes;
    });
    prompter.answer(Answer::Cancel);  // the no-reply box
    expectBoxes(2);

    EXPECT_FALSE(programs.DumpProgram());

    const auto boxes = boxesAfterConfirmation();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], noReplyBox());
    EXPECT_EQ(boxes[1], box("Could Not Send Program Ident and Revision to PLC!", Icon::Critical));
    EXPECT_EQ(boxes[2], notComplete);
    EXPECT_TRUE(rs.CommError);
    EXPECT_FALSE(rs.OnlineMode);
    EXPECT_FALSE(programs.ValidProgram());
}

}  // namespace
}  // namespace varnox::testing
