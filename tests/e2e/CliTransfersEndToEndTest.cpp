// Parameter groups between boards and set-up files, and the shift data export, through the
// real varnox-cli and varnox-board over pseudo-terminals.
#include <fcntl.h>
#include <sys/stat.h>

#include <csignal>

#include "../support/FifoReader.h"
#include "CliFixture.h"
#include "core/SetupFile.h"

namespace varnox::testing {
namespace {

// One cell of a board's memory, as text: the address and the value written with "=" between them
// in a preset file, or sent to and answered by the board's "get".
struct Cell {
    std::string address;
    std::string value;
};

// The cells of the PROG group's download rows (12-39 and 75-77), each with a value of its own.
std::vector<Cell> progDownloadCells() {
    // Yields 31 cells, one for each download row: W1108 + 2 * pocket runs W1108..W1130 with
    // 1001..1012, and W1208..W1230 with 2001..2012, so a row written to the wrong address shows up
    // as a wrong value.
    std::vector<Cell> cells{{"D1100", "123456789"}, {"D1104", "4321"}};
    for (int pocket = 0; pocket < 12; ++pocket) {
        cells.push_back({"W" + std::to_string(1108 + 2 * pocket), std::to_string(1001 + pocket)});
    }
    cells.push_back({"D1200", "987654"});
    cells.push_back({"D1204", "765"});
    for (int pocket = 0; pocket < 12; ++pocket) {
        cells.push_back({"W" + std::to_string(1208 + 2 * pocket), std::to_string(2001 + pocket)});
    }
    cells.push_back({"B4001.0", "1"});
    cells.push_back({"B4050", "7"});
    cells.push_back({"B4011", "42"});
    return cells;
}

// Splits at each CR LF. A tail that lacks one gets "(no CR LF)" appended, so a missing line ending
// fails the comparison. A text that ends in CR LF adds no empty last line, and empty text gives no
// lines.
std::vector<std::string> crlfLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "(no CR LF)");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST_F(CliEndToEnd, ProgGroupUploadedFromOneBoardDownloadsIntoAnother) {
    // W1020 is set only on board A: the upload must carry 555 into ParamValue[0], and the download
    // must leave board B's W1020 at 0.
    std::string preset = "W1020=555\n";  // row 0: uploaded, never downloaded
    std::string addresses;
    std::string values;
    for (const auto& [address, value] : progDownloadCells()) {
        preset += address + "=" + value + "\n";
        addresses += " " + address;
        // Values are joined with single spaces and no leading one, the form of the board's answer
        // to "get", while each address carries its own leading space after "get".
        values += (values.empty() ? "" : " ") + value;
    }
    // Board A on port 3 holds the preset cells and a programmed limit switch. Board B on port 4
    // starts with only channel 5 programmed, so the download must also clear what B had.
    ControlledBoard a(folder, 3,
                      {"--preset", folder.write("board-a.txt", preset).string(), "--pls",
                       "scale=720 program=2 advance0=3 advance3=4 advance7=9", "--pls",
                       "single 1 700 20", "--pls", "single 3 100 200", "--pls", "single 7 0 719"});
    ControlledBoard b(folder, 4, {"--pls", "single 5 10 20"});
    ASSERT_TRUE(a.serving()) << a.err();
    ASSERT_TRUE(b.serving()) << b.err();
    // The file holds a CAL group the PROG upload must leave alone.
    core::SetupRecord calibrated = core::defaultSetupRecord();
    // A CAL-group value in the file beforehand; after the PROG upload, ParamValue[54] must still
    // read 99.
    calibrated.ParamValue[54] = 99;
    const auto file = folder.path() / "machine.sdt";
    std::string error;
    ASSERT_TRUE(core::SetupFile::write(file, calibrated, error)) << error;

    RunResult upload = cli({"--port", "3", "--baud", "19200", "upload", "prog", file.string()});
    ASSERT_EQ(upload.status, 0) << upload.err;
    EXPECT_EQ(upload.err, "");  // no bar where standard error is no terminal
    const auto uploaded = core::SetupFile::read(file, error);
    ASSERT_TRUE(uploaded) << error;
    EXPECT_EQ(uploaded->ParamValue[0], 555);
    EXPECT_EQ(uploaded->ParamValue[54], 99);

    RunResult download = cli({"--port", "4", "--baud", "19200", "download", "prog", file.string()});
    ASSERT_EQ(download.status, 0) << download.err;
    EXPECT_EQ(download.err, "");

    EXPECT_EQ(b.command("get" + addresses), values);
    EXPECT_EQ(b.command("get W1020"), "0");
    // Channel 5, B's own before the download, must now read empty; channels 1, 3 and 7 carry A's
    // on and off angles.
    const std::vector<std::string> channels{"ch0 pulse start=0 on=15 off=15",
                                            "ch1 single on=700 off=20",
                                            "ch2 empty",
                                            "ch3 single on=100 off=200",
                                            "ch4 empty",
                                            "ch5 empty",
                                            "ch6 empty",
                                            "ch7 single on=0 off=719"};
    for (std::size_t channel = 0; channel < channels.size(); ++channel) {
        EXPECT_EQ(b.command("pls channel " + std::to_string(channel)), channels[channel]);
    }
    // A's program 2 and advances 3, 4 and 9 reappear here.
    EXPECT_EQ(b.command("pls config"), "8 2 3 0 0 4 0 0 0 9 0 0 0 0 0 0 0 0 0");
    EXPECT_TRUE(b.command("pls status").starts_with("scale 720,"));
    EXPECT_EQ(a.stop(), 0) << a.err();
    EXPECT_EQ(b.stop(), 0) << b.err();
}

// However an upload ends short, the set-up file keeps every byte it had.
TEST_F(CliEndToEnd, UploadThatCannotFinishLeavesTheFileAsItWas) {
    // The board says its cable is on the CAL port. A valid file reaches the board and is refused
    // there; an unreadable file fails before any byte is sent, so no "VARNOX:" message may appear.
    startBoard({"--cable", "cal"});
    struct Case {
        std::string name;
        std::string content;
        std::vector<std::string> says;
        bool reachesBoard;
    };
    const std::string setup = core::SetupFile::encode(core::defaultSetupRecord());
    for (const auto& [name, content, says, reachesBoard] : std::vector<Case>{
             {"cable on the CAL PORT",
              setup,
              {"VARNOX: Connect Cable to PROG PORT of R6830\n",
               "VARNOX: Error Processing Request\n\nProcess Not Complete\n",
               "varnox-cli: upload prog failed; "},
              true},
             {"not a set-up file", "VARNOX?", {"varnox-cli: cannot read the set-up file "}, false},
         }) {
        const auto file = folder.write("machine.sdt", content);

        RunResult upload = cli({"--port", "3", "--baud", "19200", "upload", "prog", file.string()});

        EXPECT_EQ(upload.status, 1) << name;
        for (const auto& text : says) {
            EXPECT_NE(upload.err.find(text), std::string::npos) << name << ":\n" << upload.err;
        }
        EXPECT_EQ(upload.err.find("VARNOX:") != std::string::npos, reachesBoard) << upload.err;
        // The whole file is compared byte for byte, not parsed, so any rewrite counts as a change.
        EXPECT_TRUE(readFile(file) == content) << name << ": the set-up file changed";
    }
}

TEST_F(CliEndToEnd, CtrlCStopsAnUploadAtTheNextRowAndReleasesTheBoard) {
    const auto log = folder.path() / "wire.log";
    // Every answer 5 ms late: the upload takes seconds.
    startBoard({"--reply-delay", "5", "--log", log.string()});
    const std::string setup = core::SetupFile::encode(core::defaultSetupRecord());
    const auto file = folder.write("machine.sdt", setup);
    ChildProcess upload({VARNOX_CLI, "--folder", folder.path().string(), "--port", "3", "--baud",
                         "19200", "--trace", "upload", "prog", file.string()});

    // B595 reads 170: the cable is right and the rows begin.
    ASSERT_TRUE(upload.waitForError(" <- aa\n", 10s)) << upload.err();
    upload.signal(SIGINT);

    // Stopping ends with status 1 and its own "stopped" message, not the board error box text.
    EXPECT_EQ(upload.finish(10s), 1) << upload.err();
    EXPECT_NE(upload.err().find("varnox-cli: upload prog stopped; "), std::string::npos);
    EXPECT_EQ(upload.err().find("Error Processing Request"), std::string::npos);
    EXPECT_TRUE(readFile(file) == setup) << "the set-up file changed";
    // The last two bytes on the wire are ff received by the board and 55 sent back, the exchange
    // that releases it.
    EXPECT_EQ(lastLoggedBytes(log, 2), (std::vector<std::string>{"in ff", "out 55"}));
}

// The file stands in for the working set-up: its name is the title, the time it was last
// written the date, in the region's format.
TEST_F(CliEndToEnd, ExportWritesTheShiftDataOfASetupFileWithoutTheBoard) {
    core::SetupRecord record = core::defaultSetupRecord();
    // The export writes a positive value with a leading space and a negative one without, as "
    // 123456789" and "-5" below show.
    record.ParamValue[12] = 123456789;
    record.ParamValue[13] = -5;
    record.ParamValue[39] = 7;
    const auto file = folder.path() / "line 3.sdt";
    std::string error;
    ASSERT_TRUE(core::SetupFile::write(file, record, error)) << error;
    const timespec lastWritten{1772719629, 0};  // 5 March 2026, 14:07:09 UTC
    const timespec times[2] = {lastWritten, lastWritten};
    // Both access and modification times are set so the date line is fixed. With TZ=UTC and the
    // German locale it reads 05.03.2026 14:07:09 UTC.
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    const auto out = folder.path() / "shift.txt";

    // No port is given and no settings file exists: reaching for the link would create one.
    RunResult exported =
        runProgram({"/usr/bin/env", "LC_ALL=de_DE", "TZ=UTC", VARNOX_CLI, "--folder",
                    folder.path().string(), "export", file.string(), out.string()});

    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.err, "");
    const auto lines = crlfLines(readFile(out));
    // Five header lines come first; the last line is row 39, " 7".
    ASSERT_EQ(lines.size(), 40u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7),
              (std::vector<std::string>{"line 3.sdt", "Date: 05.03.2026 14:07:09 UTC", " ",
                                        "Current Shift Data:", "(Good Cans, Total Rejects)",
                                        " 123456789", "-5"}));
    EXPECT_EQ(lines.back(), " 7");
    // The export needs no link, so no Support folder or settings file may appear.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Support"));
}

// The export goes where its name leads, as a Unix tool's output would: into a FIFO, a device
// or standard output as they are, through links to the file at their end; a folder is refused.
TEST_F(CliEndToEnd, ExportIsWrittenIntoWhatItsNameLeadsTo) {
    const auto setup = folder.path() / "line 3.sdt";
    std::string error;
    ASSERT_TRUE(core::SetupFile::write(setup, core::defaultSetupRecord(), error)) << error;
    // No port is given: each export works from the file alone.
    const auto exportTo = [this, &setup](const std::filesystem::path& out) {
        return cli({"export", setup.string(), out.string()});
    };
    // The 40-line count and the file name as title tell an export from any other text.
    const auto isExport = [](const std::string& text) {
        const auto lines = crlfLines(text);
        return lines.size() == 40 && lines[0] == "line 3.sdt";
    };

    // The reader must already hold the FIFO open; otherwise the CLI's open for writing would
    // block.
    FifoReader fifo(folder.path() / "fifo.txt");
    ASSERT_TRUE(fifo.ready());
    const RunResult intoFifo = exportTo(folder.path() / "fifo.txt");
    EXPECT_EQ(intoFifo.status, 0) << intoFifo.err;
    EXPECT_TRUE(isExport(fifo.take())) << "the FIFO's reader got no export";
    // The FIFO stays a FIFO: the export writes into it, not into a regular file put in its place.
    EXPECT_TRUE(std::filesystem::is_fifo(folder.path() / "fifo.txt"));

    const RunResult intoStandardOutput = exportTo("-");
    EXPECT_EQ(intoStandardOutput.status, 0) << intoStandardOutput.err;
    EXPECT_TRUE(isExport(intoStandardOutput.out)) << intoStandardOutput.out;
    // "-" means standard output; no file of that name may be created in the working directory.
    EXPECT_FALSE(std::filesystem::exists("-"));

    const RunResult intoNull = exportTo("/dev/null");
    EXPECT_EQ(intoNull.status, 0) << intoNull.err;
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

    std::filesystem::create_directory(folder.path() / "shifts");
    // A two-link chain: latest.txt points to today.txt, which holds the relative shifts/today.txt.
    // That path resolves against the link's folder, and the file at its end does not yet exist.
    std::filesystem::create_symlink("shifts/today.txt", folder.path() / "today.txt");
    std::filesystem::create_symlink(folder.path() / "today.txt", folder.path() / "latest.txt");
    const RunResult throughLinks = exportTo(folder.path() / "latest.txt");
    EXPECT_EQ(throughLinks.status, 0) << throughLinks.err;
    // Both links survive as links: the export follows them to create the file at the end instead
    // of replacing them.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "latest.txt"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "today.txt"));
    EXPECT_TRUE(isExport(readFile(folder.path() / "shifts" / "today.txt")));

    const RunResult intoFolder = exportTo(folder.path() / "shifts");
    EXPECT_EQ(intoFolder.status, 1);
    EXPECT_NE(intoFolder.err.find("varnox-cli: cannot write the shift data file " +
                                  (folder.path() / "shifts").string() + ": Is a directory"),
              std::string::npos)
        << intoFolder.err;
    // Only today.txt is in the folder, so the refused export left nothing behind in it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / "shifts"), {}), 1);
}

// The demo's path from a script: a cell that ignores writes fails the verified download with
// the row and both values named; once it works again, undo puts the board's values back.
TEST_F(CliEndToEnd, AVerifiedDownloadNamesAStuckCellAndUndoRestoresTheBoard) {
    // Board B on port 4 with no options; the test sets the cells it needs over the control
    // channel.
    ControlledBoard b(folder, 4, {});
    ASSERT_TRUE(b.serving()) << b.err();
    ASSERT_EQ(b.command("set W1108=300 W1110=301"), "ok");
    core::SetupRecord record = core::defaultSetupRecord();
    record.ParamValue[14] = 120;  // W1108
    record.ParamValue[15] = 121;  // W1110
    const auto file = folder.path() / "machine.sdt";
    std::string error;
    ASSERT_TRUE(core::SetupFile::write(file, record, error)) << error;
    const std::vector<std::string> download{"--port",   "4",    "--baud",     "19200",
                                            "download", "prog", file.string()};
    // From here on, writes to W1108 are ignored, so its read-back stays 300 against the 120
    // written.
    ASSERT_EQ(b.command("fault stuck W1108"), "ok");

    RunResult stuck = cli(download);

    EXPECT_EQ(stuck.status, 1);
    EXPECT_NE(stuck.err.find("Download Not Verified: The board did not take parameter 14 "
                             "(Current shift rejects per pocket #1, W1108).\n\nWritten: 120\n"
                             "Read back: 300\n"),
              std::string::npos)
        << stuck.err;
    // W1110 is still 301, so the download stopped at the first failing row rather than going on.
    EXPECT_EQ(b.command("get W1108 W1110"), "300 301") << "the download went on past the row";

    ASSERT_EQ(b.command("fault stuck clear"), "ok");
    RunResult works = cli(download);
    ASSERT_EQ(works.status, 0) << works.err;
    // 31 rows matches the download rows counted in progDownloadCells. Channel 0's pulse train is
    // left out of verification.
    EXPECT_NE(works.out.find("verified: 31 parameter rows and the limit switch read back as "
                             "written; channel 0's pulse train cannot be read back and was not "
                             "verified.\n"),
              std::string::npos)
        << works.out;
    EXPECT_EQ(b.command("get W1108 W1110"), "120 121");

    // Undo writes back the values the board held before the last download, so 300 and 301 return,
    // not the 120 and 121 just written.
    RunResult undo = cli({"--port", "4", "--baud", "19200", "undo", "prog"});
    ASSERT_EQ(undo.status, 0) << undo.err;
    EXPECT_EQ(b.command("get W1108 W1110"), "300 301");
    EXPECT_EQ(b.stop(), 0) << b.err();
}

TEST_F(CliEndToEnd, UndoWithoutASnapshotSaysSoAndTouchesNoBoard) {
    // No board runs and the fresh folder holds no snapshot, so the command must fail with status 1
    // before any link is opened.
    RunResult undo = cli({"--port", "4", "undo", "cal"});
    EXPECT_EQ(undo.status, 1);
    EXPECT_NE(undo.err.find("varnox-cli: undo cal: no snapshot in "), std::string::npos)
        << undo.err;
}

}  // namespace
}  // namespace varnox::testing
