// varnox-cli against varnox-board over a real pseudo-terminal, through the real serial port.
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "CliFixture.h"

namespace varnox::testing {
namespace {

// A program folder in which nobody can create anything, root included, without mounting
// anything: sysfs refuses new entries (EPERM for root, EROFS where it is mounted read-only,
// EACCES for other users), where chmod would not stop root. None where /sys is not sysfs.
std::optional<std::filesystem::path> unwritableFolder() {
    // Checks the file-system type, not permissions, so the answer is the same for root and for
    // other users.
    struct statfs info {};
    if (::statfs("/sys", &info) != 0 || info.f_type != SYSFS_MAGIC) return std::nullopt;
    return "/sys";
}

TEST_F(CliEndToEnd, ReadsWritesAndWatchesTheBoard) {
    // --set gives the board these values from the start.
    startBoard({"--set", "W628=1234", "--set", "B34=200"});

    RunResult read = cli({"--port", "3", "read", "W628", "B34", "F18"});
    EXPECT_EQ(read.status, 0) << read.err;
    // One value per line in argument order. F18 was never set and reads 0.
    EXPECT_EQ(read.out, "1234\n200\n0\n");

    RunResult write = cli({"--port", "3", "write", "D1100", "123456789"});
    EXPECT_EQ(write.status, 0) << write.err;
    // --count 3 stops after three samples, and --interval 0 leaves no pause between them.
    RunResult watch =
        cli({"--port", "3", "watch", "D1100", "B34", "--count", "3", "--interval", "0"});
    EXPECT_EQ(watch.status, 0) << watch.err;
    // Each sample is one line, with the values in argument order separated by a space.
    EXPECT_EQ(watch.out, "123456789 200\n123456789 200\n123456789 200\n");
}

// No --port or --baud is given, so the port and speed come from Support/RSPort.cfg in the
// fixture's folder.
TEST_F(CliEndToEnd, UsesTheSettingsFileOfItsProgramFolderAndTracesTheWire) {
    startBoard({"--set", "B34=7"});
    // The spaces and the CRLF line end are read without complaint.
    writeFile(folder.path() / "Support" / "RSPort.cfg", "3, 19200 \r\n");

    // --trace prints each byte on standard error, one per line, with an arrow for its direction.
    RunResult read = cli({"--trace", "read", "B34"});

    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, "7\n");
    EXPECT_NE(read.err.find(" -> ff\n"), std::string::npos) << read.err;
    EXPECT_NE(read.err.find(" <- 55\n"), std::string::npos) << read.err;
    // 07 is the value 7 set on B34 above, coming back over the wire.
    EXPECT_NE(read.err.find(" <- 07\n"), std::string::npos) << read.err;
}

// An installed program folder may be read-only: with the port and speed given, nothing there
// is read or created.
TEST_F(CliEndToEnd, GivenPortAndSpeedNeedNoSettingsFileAndCreateNothing) {
    startBoard({"--set", "B34=7"});
    TempFolder install;
    std::vector<std::filesystem::path> programFolders{install.path()};
    // /sys is tried as well where it is sysfs, since nothing can be created there even as root.
    if (const auto unwritable = unwritableFolder()) programFolders.push_back(*unwritable);

    for (const auto& programFolder : programFolders) {
        // runProgram is called directly, not cli(), so --folder can point somewhere other than the
        // fixture's folder. --device skips the port numbering.
        RunResult read = runProgram({VARNOX_CLI, "--folder", programFolder.string(), "--device",
                                     device, "--baud", "19200", "read", "B34"});
        EXPECT_EQ(read.status, 0) << programFolder << ": " << read.err;
        EXPECT_EQ(read.out, "7\n") << programFolder;
    }
    // A port number with a given speed needs no settings file either.
    RunResult byNumber = cli({"--port", "3", "--baud", "9600", "read", "B34"});
    EXPECT_EQ(byNumber.out, "7\n") << byNumber.err;

    // Neither the install folder nor the fixture's folder gained a settings file.
    EXPECT_TRUE(std::filesystem::is_empty(install.path()));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Support" / "RSPort.cfg"));
}

// With --port but no --baud, the settings file is needed. In a sysfs folder it cannot be created,
// and the tool fails like a link failure, with status 1.
TEST_F(CliEndToEnd, SettingsFileThatCannotBeCreatedIsReportedAsPermissionDenied) {
    const auto unwritable = unwritableFolder();
    if (!unwritable) GTEST_SKIP() << "no folder here refuses new entries to everyone";

    RunResult read =
        runProgram({VARNOX_CLI, "--folder", unwritable->string(), "--port", "3", "read", "B1"});

    EXPECT_EQ(read.status, 1);
    // The whole of standard error is compared, so no other text may appear.
    EXPECT_EQ(read.err,
              "RSComm InitializeRSComm: Error Number = 70\n\nPermission denied\n"
              "varnox-cli: no link to the board\n");
}

// `varnox-cli watch B34 | head -1`: the watch ends when its reader goes, and still releases
// the board with the attention byte.
TEST_F(CliEndToEnd, WatchEndsCleanlyWhenItsOutputIsClosed) {
    const auto log = folder.path() / "wire.log";
    // --log records every byte the board sees and sends, so the last exchange can be checked
    // afterwards.
    startBoard({"--set", "B34=7", "--log", log.string()});
    ChildProcess watch({VARNOX_CLI, "--folder", folder.path().string(), "--port", "3", "--baud",
                        "9600", "watch", "B34", "--interval", "0"});

    // The first sample proves the link is up before the reader goes.
    ASSERT_EQ(watch.readLine(10s), "7");
    // Closing the read end makes the watch's next write fail. That failure is what ends it.
    watch.closeOutput();

    // A closed reader is a normal end: status 0 and nothing on standard error.
    EXPECT_EQ(watch.finish(10s), 0) << watch.err();
    EXPECT_EQ(watch.err(), "");
    // The last two logged bytes show the closing exchange still happened after the output was
    // gone.
    EXPECT_EQ(lastLoggedBytes(log, 2), (std::vector<std::string>{"in ff", "out 55"}));
}

// The adapter pulled out under a running watch: no box, no waiting, the reason on standard
// error and a failed status.
TEST_F(CliEndToEnd, WatchLosingItsAdapterSaysSoAndFails) {
    ControlledBoard controlled(folder, 3, {"--set", "B34=7"});
    ASSERT_TRUE(controlled.serving()) << controlled.err();
    // The board links COM3 under Support/ports to its device, so the expected message can name the
    // real path.
    const auto device = std::filesystem::read_symlink(folder.path() / "Support/ports/COM3");
    ChildProcess watch({VARNOX_CLI, "--folder", folder.path().string(), "--port", "3", "--baud",
                        "9600", "watch", "B34", "--interval", "0"});
    ASSERT_EQ(watch.readLine(10s), "7");

    EXPECT_EQ(controlled.command("unplug"), "ok");

    // A lost adapter ends the watch with status 1.
    EXPECT_EQ(watch.finish(10s), 1) << watch.err();
    EXPECT_NE(
        watch.err().find("varnox-cli: lost the board: adapter " + device.string() + " unplugged\n"),
        std::string::npos)
        << watch.err();
    // Only the one reason line is printed, with no box text.
    EXPECT_EQ(watch.err().find("Cannot Communicate"), std::string::npos) << watch.err();
    EXPECT_EQ(controlled.stop(), 0);
}

TEST_F(CliEndToEnd, RefusedEntryShowsTheEntryBoxAndWritesNothing) {
    startBoard({"--set", "B34=7"});

    // The entry box refuses -1 before anything is sent.
    RunResult write = cli({"--port", "3", "write", "B34", "-1"});

    // A refused entry exits 2, the same as a bad argument.
    EXPECT_EQ(write.status, 2);
    EXPECT_EQ(write.err, "ENTRY ALERT: Error:\nOnly Numerical Data Allowed.\n");
    // The board still holds 7, so nothing was written.
    EXPECT_EQ(cli({"--port", "3", "read", "B34"}).out, "7\n");
}

TEST_F(CliEndToEnd, MissingPortIsALinkFailureWithTheOpenBox) {
    // --device names a path that does not exist, so the port cannot open.
    RunResult read = cli({"--device", (folder.path() / "no-such-tty").string(), "read", "B1"});

    EXPECT_EQ(read.status, 1);
    EXPECT_NE(read.err.find("Comm Port Error: Error Number = 8002\n"), std::string::npos)
        << read.err;
}

// The open box keeps its text and gains a line saying what to do: a mapped adapter that is
// gone, a port another program holds, a device the user may not open.
TEST_F(CliEndToEnd, PortsThatDoNotOpenSayWhy) {
    const auto ports = folder.path() / "Support" / "ports";
    std::filesystem::create_directories(ports);
    // The link points to a device that is not present, so COM5 is mapped but absent.
    std::filesystem::create_symlink("/dev/ttyUSB-unplugged", ports / "COM5");
    const RunResult gone = cli({"--port", "5", "--baud", "9600", "read", "B1"});
    EXPECT_EQ(gone.status, 1);
    // The box text stays, and the next check looks for the added line naming the mapping.
    EXPECT_NE(gone.err.find("Error Number = 8002\n"), std::string::npos) << gone.err;
    EXPECT_NE(gone.err.find("COM5 is mapped to /dev/ttyUSB-unplugged, which is not present"),
              std::string::npos)
        << gone.err;

    startBoard();
    // A watch that keeps COM3 open. Its 100 interval keeps it alive while the second command tries
    // the port.
    ChildProcess holder({VARNOX_CLI, "--folder", folder.path().string(), "--port", "3", "--baud",
                         "9600", "watch", "B1", "--interval", "100"});
    // The first line proves the port is held before the busy attempt.
    ASSERT_TRUE(holder.readLine(10s)) << holder.err();
    const RunResult busy = cli({"--port", "3", "--baud", "9600", "read", "B1"});
    EXPECT_EQ(busy.status, 1);
    EXPECT_NE(busy.err.find(device + " is held by another program"), std::string::npos) << busy.err;
    // The holder is ended before the privileged check, so it no longer holds the port.
    holder.terminate();
    holder.finish(10s);

    // Root opens any device: the refusal is seen as an unprivileged user.
    if (::geteuid() != 0 || !std::filesystem::exists("/usr/bin/setpriv")) return;
    // setpriv runs the tool as an unprivileged user and group with no extra groups, so opening the
    // device is refused.
    const RunResult refused =
        runProgram({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                    VARNOX_CLI, "--device", device, "--baud", "9600", "read", "B1"});
    // A build folder the unprivileged user cannot reach leaves nothing to see.
    if (refused.err.starts_with("setpriv:")) GTEST_SKIP() << refused.err;
    // Like the other open failures, a refused device is status 1.
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("You may not open " + device + ": join the dialout group"),
              std::string::npos)
        << refused.err;
}

// No link to make by hand: ports maps a port to the board's pseudo-terminal, which the system
// never lists, and --port then opens it.
TEST_F(CliEndToEnd, PortsMapsADeviceThatThePortNumberThenOpens) {
    startBoard({"--set", "B34=7"});

    // --map 7 links COM7 to the board's device, and the answer echoes the mapping.
    const RunResult mapped = cli({"ports", "--map", "7", device});
    EXPECT_EQ(mapped.status, 0) << mapped.err;
    EXPECT_EQ(mapped.out, "COM7 = " + device + "\n");
    // The port number alone now opens the mapped device.
    EXPECT_EQ(cli({"--port", "7", "--baud", "9600", "read", "B34"}).out, "7\n");

    // The settings file now names COM7, so ports also reports the configured port and speed.
    writeFile(folder.path() / "Support" / "RSPort.cfg", "7,19200\r\n");
    const RunResult listed = cli({"ports"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    // COM3 is the board's own link and COM7 the mapped one. Only the end of the settings line is
    // checked.
    const std::vector<std::string> expected{"Serial devices:", "  COM3 = " + device,
                                            "  COM7 = " + device, "): COM7 at 19200 baud"};
    for (const std::string& line : expected) {
        // Each line is searched with its line end, so it must end where expected. The order of the
        // lines is not checked.
        EXPECT_NE(listed.out.find(line + "\n"), std::string::npos) << line << "\n" << listed.out;
    }

    // Mapping to an absent device still succeeds with status 0, but warns on standard error.
    const RunResult notPresent = cli({"ports", "--map", "8", "/dev/ttyUSB-unplugged"});
    EXPECT_EQ(notPresent.status, 0);
    EXPECT_NE(notPresent.err.find("/dev/ttyUSB-unplugged is not present now"), std::string::npos)
        << notPresent.err;
}

TEST_F(CliEndToEnd, BadArgumentsAndAddressesAreRefused) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::string usage = "usage: varnox-cli";
    // Where a message is followed by "\n" and usage, the usage text must start on the very next
    // line.
    for (const auto& [args, says] : std::vector<Case>{
             {{"read"}, "no address given\n" + usage},
             {{"frobnicate", "B1"}, "unknown command frobnicate\n" + usage},
             {{"read", "B70000"}, "not a board address: B70000\n"},
             {{"--baud", "4800", "read", "B1"}, "--baud takes 9600 or 19200\n" + usage},
             {{"write", "B1"}, "write takes an address and a value\n" + usage},
             {{"--port", "1", "--device", "/dev/null", "read", "B1"}, "not both\n" + usage},
             // not a quiet fall-back to the settings file's port, or to the current folder
             {{"--device", "", "read", "B1"}, "--device needs a path, not an empty text\n" + usage},
             {{"--folder", "", "--port", "1", "read", "B1"}, "--folder needs a path"},
             {{"upload", "prog"}, "upload takes prog or cal and a set-up file\n" + usage},
             {{"download", "both", "a.sdt"}, "download takes prog or cal, not \"both\""},
             {{"upload", "cal", ""}, "upload needs a file, not an empty text\n" + usage},
             {{"export", "a.sdt"}, "export takes a set-up file and the text file to write"},
             {{"report", "a.sdt"}, "report takes a set-up file and --pdf with the PDF file"},
             {{"report", "a.sdt", "--pdf", ""}, "--pdf needs a path, not an empty text"},
             {{"export", "a.sdt", "b.txt", "--landscape"},
              "--pdf and --landscape belong to report"},
             {{"upload", "prog", "a.sdt", "--count", "2"}, "--count belongs to watch"},
             {{"pls"}, "pls takes show, offset, single, pulse or clear\n" + usage},
             {{"pls", "show", "3"}, "pls show takes nothing more"},
             {{"pls", "single", "3", "10"}, "pls single takes CH ON OFF\n" + usage},
             {{"pls", "pulse", "0", "10", "20", "0", "1"}, "pls pulse takes CH ON OFF [START]"},
             {{"pls", "clear", "x"}, "pls clear takes whole numbers, not \"x\""},
             {{"pls", "offset", "99999999999"}, "pls offset takes whole numbers"},
             {{"ports", "--map", "0", "/dev/ttyUSB0"}, "--map takes a number from 1 to 99"},
             {{"ports", "--map", "3"}, "--map needs a value"},
             {{"ports", "COM3"}, "ports takes nothing more than --map N DEVICE"},
             {{"read", "B1", "--map", "3", "/dev/ttyUSB0"}, "--map belongs to ports"},
             {{"journal", "--since", "yesterday"}, "--since takes a time such as"},
             {{"journal", "--since", "2026-12-13T18:00+1"}, "--since takes a time such as"},
             {{"read", "B1", "--since", "2026-12-13"}, "--since belongs to journal"},
             {{"journal", "all"}, "journal takes nothing more than --since TIME\n" + usage}}) {
        // Each case runs without a board. Every refusal here comes from the arguments alone.
        RunResult result = cli(args);
        std::string line;
        // The joined arguments, such as " read B1", name the failing case.
        for (const auto& arg : args) line += " " + arg;
        EXPECT_EQ(result.status, 2) << line;
        // Every refusal carries the program's prefix, whatever its message.
        EXPECT_NE(result.err.find("varnox-cli: "), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(says), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace varnox::testing
