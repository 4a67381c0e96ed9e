// Program dump and upload through the real varnox-cli and varnox-board over pseudo-terminals.
#include <csignal>

#include "CliFixture.h"
#include "core/HexRecords.h"

namespace varnox::testing {
namespace {

// An image for the whole program memory of board type "4" (2000H-3FFFH), as an upload
// writes it: 16-byte records, upper-case, CR LF.
std::string boardFourImage() {
    // Builds the image as 512 records of 16 bytes, one for each 16 bytes from 2000H up to 3FFFH,
    // then adds the end-of-file record.
    std::string text;
    for (std::uint32_t address = 0x2000; address < 0x4000; address += 16) {
        std::vector<std::uint8_t> data(16);
        for (std::uint32_t i = 0; i < 16; ++i) {
            // Each byte mixes its own address with its 512-byte block number, so records at
            // different addresses differ. For example, at 2000H the first two bytes are (2000H*13
            // + 16) & FFH = 10H and (2001H*13 + 16) & FFH = 1DH.
            data[i] = static_cast<std::uint8_t>((address + i) * 13 + (address >> 9));
        }
        // The address is cast to 16 bits, and every address in the loop is below 4000H, so nothing
        // is lost.
        text += core::hexDataRecord(static_cast<std::uint16_t>(address), data) + "\r\n";
    }
    return text + ":00000001FF\r\n";
}

class CliProgram : public CliEndToEnd {
protected:
    // The program file of a set for board type "4"; the rest of the set comes from uploads.
    std::filesystem::path programFile(const std::string& name) {
        // Only the board type line is written; an upload then writes SET.hex and SET.rev beside
        // it, named from the same stem.
        return folder.write(name + ".TVR", "4\r\n");
    }
    RunResult program(int port, std::vector<std::string> args) {
        // The port, a fixed 19200 baud and the program command go before the caller's words, so
        // every call has the form --port N --baud 19200 program followed by the caller's
        // arguments.
        args.insert(args.begin(), {"--port", std::to_string(port), "--baud", "19200", "program"});
        return cli(args);
    }
};

TEST_F(CliProgram, ProgramUploadedFromOneBoardDumpsIntoAnotherAndReadsBackTheSame) {
    const std::string image = boardFourImage();
    // Two boards, on ports 3 and 4, let a program travel from one to the other over the link
    // alone.
    ControlledBoard a(folder, 3, {});
    ControlledBoard b(folder, 4, {});
    ASSERT_TRUE(a.serving()) << a.err();
    ASSERT_TRUE(b.serving()) << b.err();
    // Board A starts from the known image, so any byte the upload or the dump changes shows in the
    // comparisons below.
    ASSERT_EQ(a.command("load-hex " + folder.write("original.hex", image).string()), "ok");
    // The identity "LINE3" with checksum 0xAF and revision 5.
    ASSERT_EQ(a.command("set B61424=76 B61425=73 B61426=78 B61427=69 B61428=51 B61429=0 "
                        "B61430=0 B61431=0 B61432=175 B61433=5"),
              "ok");
    const auto set = programFile("SET");

    // Uploading from board A writes its image and its identity into the set's files.
    RunResult upload = program(3, {"upload", set.string()});
    ASSERT_EQ(upload.status, 0) << upload.err;
    EXPECT_EQ(upload.err, "Program Upload: Program Upload Complete!\n");
    // The comparison sits inside EXPECT_TRUE, so a failure prints the message rather than both
    // 512-record images.
    EXPECT_TRUE(readFile(folder.path() / "SET.hex") == image) << "the uploaded image differs";
    // The length 14 keeps the embedded zero bytes: 5 letters, 3 zeros, 4 characters, then CR LF. A
    // plain literal would end the string at the first zero.
    EXPECT_EQ(readFile(folder.path() / "SET.rev"), std::string("LINE3\0\0\0:?05\r\n", 14));

    // The dump goes to board B. --yes answers the confirmation that a dump otherwise asks for.
    RunResult dump = program(4, {"dump", set.string(), "--yes"});
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_NE(dump.err.find("Program Download - [LINE3\0\0\0]: Program to be loaded"),
              std::string::npos)
        << dump.err;
    EXPECT_TRUE(dump.err.ends_with("Program Download: Program Download Complete!\n")) << dump.err;

    // A second set name is used, so reading board B back does not overwrite the SET files it is
    // compared with.
    const auto copy = programFile("COPY");
    RunResult back = program(4, {"upload", copy.string()});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_TRUE(readFile(folder.path() / "COPY.hex") == image) << "board B holds another image";
    EXPECT_EQ(readFile(folder.path() / "COPY.rev"), std::string("LINE3\0\0\0:?05\r\n", 14));
    // Each board must exit with status 0 once stopped.
    EXPECT_EQ(a.stop(), 0) << a.err();
    EXPECT_EQ(b.stop(), 0) << b.err();
}

// A dump that stops partway leaves records of two programs: the board then names none, so
// its program is not taken for the old one.
TEST_F(CliProgram, DumpFailingPartwayLeavesTheBoardNamingNoProgram) {
    ControlledBoard board(folder, 3, {});
    ASSERT_TRUE(board.serving()) << board.err();
    const std::string identity =
        "get B61424 B61425 B61426 B61427 B61428 B61429 B61430 B61431 "
        "B61432 B61433";
    // The board's starting identity is checked first, so the all-zero identity after the failed
    // dump can only come from the dump.
    ASSERT_EQ(board.command(identity), "67 65 78 84 69 83 84 0 180 2");  // CANTEST
    // The wrong-sum fault brings the checksum error that halts the dump partway.
    ASSERT_EQ(board.command("fault wrong-sum 2"), "ok");
    const auto set = programFile("SET");
    // A two-record image and its revision file make up the set that the dump sends.
    folder.write("SET.REV", "NEW 0102\r\n");
    folder.write("SET.HEX", core::hexDataRecord(0x2000, std::vector<std::uint8_t>{1, 2}) + "\r\n" +
                                core::hexDataRecord(0x2010, std::vector<std::uint8_t>{3, 4}) +
                                "\r\n:00000001FF\r\n");

    const RunResult dump = program(3, {"dump", set.string(), "--yes"});

    // Status 1 marks a run that failed, as against 2 for a refused command line.
    EXPECT_EQ(dump.status, 1);
    EXPECT_NE(dump.err.find("Checksum Error, Program Download Halted!"), std::string::npos)
        << dump.err;
    // Every identity byte reads back as zero, the checksum and revision included.
    EXPECT_EQ(board.command(identity), "0 0 0 0 0 0 0 0 0 0");
    EXPECT_EQ(board.stop(), 0) << board.err();
}

TEST_F(CliProgram, DumpWithoutAnAnswerAndBadNamesAreRefused) {
    startBoard();
    const auto set = programFile("SET");
    const RunResult unconfirmed = program(3, {"dump", set.string()});
    EXPECT_EQ(unconfirmed.status, 2);
    EXPECT_NE(unconfirmed.err.find("varnox-cli: program dump asks for confirmation: give --yes"),
              std::string::npos)
        << unconfirmed.err;
    // Each of three command lines must be refused with the usage text: a dump given the .hex file
    // instead of the program file, --yes on an upload, and the unknown program subcommand send.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"dump", (folder.path() / "SET.hex").string(), "--yes"},
          {"upload", set.string(), "--yes"},
          {"send", set.string()}}) {
        const RunResult refused = program(3, args);
        // args[0] in the message tells which of the three cases failed.
        EXPECT_EQ(refused.status, 2) << args[0];
        EXPECT_NE(refused.err.find("usage: varnox-cli"), std::string::npos) << refused.err;
    }
}

TEST_F(CliProgram, CtrlCStopsAnUploadAndLeavesTheFiles) {
    // The reply delay keeps the upload running long enough for the signal to land mid-transfer.
    startBoard({"--reply-delay", "2"});
    const auto set = programFile("SET");
    const std::string oldHex = ":00000001FF\r\n";
    // The old files have known contents, so any change made by the stopped upload would show.
    folder.write("SET.HEX", oldHex);
    folder.write("SET.REV", "OLD 0000\r\n");
    ChildProcess upload({VARNOX_CLI, "--folder", folder.path().string(), "--port", "3", "--baud",
                         "19200", "--trace", "program", "upload", set.string()});

    // With --trace, the exchanges are printed on standard error. Waiting for a line with " <- "
    // makes sure the upload is under way before SIGINT is sent.
    ASSERT_TRUE(upload.waitForError(" <- ", 10s)) << upload.err();
    upload.signal(SIGINT);

    // A stopped upload exits with status 1 and leaves both old files byte for byte.
    EXPECT_EQ(upload.finish(20s), 1) << upload.err();
    EXPECT_NE(upload.err().find("varnox-cli: program upload stopped; the program files are left"),
              std::string::npos);
    EXPECT_EQ(readFile(folder.path() / "SET.HEX"), oldHex);
    EXPECT_EQ(readFile(folder.path() / "SET.REV"), "OLD 0000\r\n");
}

TEST_F(CliProgram, UploadThatCannotWriteEveryFileChangesNone) {
    startBoard();
    const auto set = programFile("SET");
    const std::string oldHex = ":00000001FF\r\n";
    folder.write("SET.HEX", oldHex);
    // A folder named SET.REV makes the revision file impossible to write, while SET.HEX stays
    // writable.
    std::filesystem::create_directory(folder.path() / "SET.REV");

    const RunResult upload = program(3, {"upload", set.string()});

    EXPECT_EQ(upload.status, 1);
    EXPECT_NE(upload.err.find("RSComm-Upload Program: Error Number = 75"), std::string::npos)
        << upload.err;
    EXPECT_NE(upload.err.find("varnox-cli: program upload failed; the program files are left as "
                              "they were"),
              std::string::npos)
        << upload.err;
    // SET.HEX keeps its old contents even though it alone could have been written.
    EXPECT_EQ(readFile(folder.path() / "SET.HEX"), oldHex);
}

TEST_F(CliProgram, CtrlCDuringADumpIsRefusedUntilItIsDone) {
    // The reply delay keeps the dump running when SIGINT arrives.
    startBoard({"--reply-delay", "2"});
    const auto set = programFile("SET");
    folder.write("SET.REV", "NEW 0102\r\n");
    folder.write("SET.HEX", core::hexDataRecord(0x2000, std::vector<std::uint8_t>{1, 2, 3, 4}) +
                                "\r\n" +
                                core::hexDataRecord(0x2010, std::vector<std::uint8_t>{5, 6, 7, 8}) +
                                "\r\n:00000001FF\r\n");
    ChildProcess dump({VARNOX_CLI, "--folder", folder.path().string(), "--port", "3", "--baud",
                       "19200", "--trace", "program", "dump", set.string(), "--yes"});

    ASSERT_TRUE(dump.waitForError(" <- ", 10s)) << dump.err();
    dump.signal(SIGINT);

    // The signal is refused: the dump runs to the end and exits with status 0, and standard error
    // says why it went on.
    EXPECT_EQ(dump.finish(20s), 0) << dump.err();
    EXPECT_NE(dump.err().find("varnox-cli: a program dump cannot be stopped"), std::string::npos)
        << dump.err();
    EXPECT_NE(dump.err().find("Program Download Complete!"), std::string::npos);
}

}  // namespace
}  // namespace varnox::testing
