// varnox-cli compare against varnox-board over a pseudo-terminal: the table of the rows that
// differ, the exit status a script branches on, and --write and --take.
#include <sstream>

#include "CliFixture.h"
#include "core/SetupFile.h"

namespace varnox::testing {
namespace {

// The status compare exits with when at least one row differs. The tests below also show 0 when
// all rows match, 1 when there is no link and 2 for a key it cannot change.
constexpr int exitDiffers = 3;

// The row's key, name and values with the column padding squeezed out.
std::string squeezed(const std::string& line) {
    // Reading with >> skips every run of spaces, so "W1108   Current  shift" becomes "W1108
    // Current shift", and a line of only spaces becomes an empty text.
    std::istringstream words(line);
    std::string result;
    for (std::string word; words >> word;) result += (result.empty() ? "" : " ") + word;
    return result;
}

// Line order is kept, so comparing the whole vector also checks the order of the rows.
std::vector<std::string> squeezedLines(const std::string& text) {
    std::vector<std::string> lines;
    for (const std::string& line : linesOf(text)) lines.push_back(squeezed(line));
    return lines;
}

// With no differing rows, compare prints only this heading.
const std::string header = "Row Parameter Board File Default Status";

TEST_F(CliEndToEnd, CompareNamesTheRowsChangedOnTheBoardAndWritesOrTakesThem) {
    // A controlled board, so the test can change board values between runs with command().
    ControlledBoard board(folder, 3, {"--pls", "single 3 100 200"});
    ASSERT_TRUE(board.serving()) << board.err();
    const auto file = folder.path() / "machine.sdt";
    // Every run goes to COM3 at 19200 baud. The list is taken by value, so the insert leaves the
    // caller's list alone.
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--port", "3", "--baud", "19200"});
        return cli(args);
    };
    // The upload makes the file match the board, so each later difference comes only from the set
    // command.
    ASSERT_EQ(run({"upload", "prog", file.string()}).status, 0);

    RunResult equal = run({"compare", "prog", file.string()});
    EXPECT_EQ(equal.status, 0) << equal.err;
    EXPECT_EQ(squeezedLines(equal.out), std::vector<std::string>{header});
    EXPECT_EQ(run({"compare", "pls", file.string()}).status, 0) << "the limit switch was uploaded";

    // This changes the board only, so the file still holds 0 for both keys.
    ASSERT_EQ(board.command("set W1108=17 B4050=9"), "ok");
    RunResult differs = run({"compare", "prog", file.string()});
    EXPECT_EQ(differs.status, exitDiffers) << differs.err;
    // The columns are key, name, board, file, default and status. B4050 shows board 9, file 0,
    // default 1, so the default is a column of its own.
    EXPECT_EQ(squeezedLines(differs.out),
              (std::vector<std::string>{header,
                                        "W1108 Current shift rejects per pocket #1 17 0 0 differs",
                                        "B4050 Destination PLC node number 9 0 1 differs"}));
    RunResult all = run({"compare", "prog", file.string(), "--all"});
    EXPECT_EQ(all.status, exitDiffers);
    // One heading line plus 48 rows, whether they differ or not.
    EXPECT_EQ(linesOf(all.out).size(), 1u + 48u) << "--all shows every row the upload reads";

    // --write sends the file's B4050 to the board and --take copies the board's W1108 into the
    // file. The status and table then show the state after both, with nothing left differing.
    RunResult applied =
        run({"compare", "prog", file.string(), "--write", "B4050", "--take", "W1108"});
    EXPECT_EQ(applied.status, 0) << applied.err;
    EXPECT_EQ(squeezedLines(applied.out), std::vector<std::string>{header});
    // B4050 is back to the file's 0, and W1108 keeps the board's 17.
    EXPECT_EQ(board.command("get B4050 W1108"), "0 17");
    std::string error;
    const auto saved = core::SetupFile::read(file, error);
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(saved->ParamValue[14], 17) << "the board's value was not taken into the file";

    // An unknown key is an argument error (2), not a difference (3).
    RunResult unknown = run({"compare", "prog", file.string(), "--take", "W9999"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("no row to change named W9999"), std::string::npos) << unknown.err;
    EXPECT_EQ(board.stop(), 0) << board.err();
}

// The set-up file is written first, so the failure can come only from the device that does not
// exist.
TEST_F(CliEndToEnd, CompareWithoutABoardIsALinkFailure) {
    const auto file = folder.path() / "machine.sdt";
    std::string error;
    ASSERT_TRUE(core::SetupFile::write(file, core::defaultSetupRecord(), error)) << error;

    RunResult result = cli(
        {"--device", (folder.path() / "no-such-device").string(), "compare", "cal", file.string()});

    EXPECT_EQ(result.status, 1) << result.err;
    // Nothing reaches standard output, so a script never reads a partial table.
    EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace varnox::testing
