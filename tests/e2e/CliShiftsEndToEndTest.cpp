// varnox-cli shifts: the shift log the program's "Transfer Data" keeps, printed.
#include "CliFixture.h"

namespace varnox::testing {
namespace {

TEST_F(CliEndToEnd, ShiftsPrintsTheLogOldestFirstAndCountsDamagedLines) {
    const std::string header =
        "time,good,rejected,pocket1,pocket2,pocket3,pocket4,pocket5,pocket6,pocket7,pocket8,"
        "pocket9,pocket10,pocket11,pocket12";
    // Two whole records of 15 fields each, matching the header's 15 columns.
    const std::string first = "2026-12-13T06:00:00+01:00,1000,78,1,2,3,4,5,6,7,8,9,10,11,12";
    const std::string second = "2026-12-13T14:00:00+01:00,2000,0,0,0,0,0,0,0,0,0,0,0,0,0";
    // The file ends its lines with CR LF and puts a cut-off line of 3 fields between the two
    // records.
    writeFile(folder.path() / "Support" / "shifts.csv",
              header + "\r\n" + first + "\r\n" + "2026-12-13T10:00:00+01:00,12,cut off\r\n" +
                  second + "\r\n");

    const RunResult shifts = cli({"shifts"});
    ASSERT_EQ(shifts.status, 0) << shifts.err;
    // The output keeps the file's order, ends lines with LF alone and drops the damaged line,
    // whose count goes to standard error.
    EXPECT_EQ(shifts.out, header + "\n" + first + "\n" + second + "\n");
    EXPECT_NE(shifts.err.find("1 damaged line of "), std::string::npos) << shifts.err;

    std::filesystem::remove(folder.path() / "Support" / "shifts.csv");
    // With no log file, the command still succeeds and prints only the header.
    const RunResult none = cli({"shifts"});
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.out, header + "\n");
}

}  // namespace
}  // namespace varnox::testing
