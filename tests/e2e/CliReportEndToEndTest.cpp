// The printed report of a set-up file as a PDF file through the real varnox-cli, with no
// display, read back by poppler's pdftotext.
#include "../support/FifoReader.h"
#include "../support/PdfText.h"
#include "CliFixture.h"
#include "core/SetupFile.h"

namespace varnox::testing {
namespace {

// varnox-cli in a region, with no display to reach.
RunResult cliWithoutDisplay(const std::string& region, std::vector<std::string> args) {
    // env clears DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM and sets LC_ALL to the region before
    // starting varnox-cli report. The report is therefore made with no display to reach, and with
    // the region's number format and paper.
    args.insert(args.begin(), {"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u",
                               "QT_QPA_PLATFORM", "LC_ALL=" + region, VARNOX_CLI, "report"});
    return runProgram(args);
}

// One region's run and what its PDF must show.
struct ReportCase {
    const char* region;
    bool landscape;
    // The number of pages expected for that region and orientation.
    std::size_t pages;
    double width;  // points: Letter where the region measures in inches, else A4
    double height;
    // The expected total, written with the region's digit grouping.
    const char* goodCans;
};

// The file stands in for the working set-up: its name heads every page as the main window's
// caption shows it.
TEST_F(CliEndToEnd, ReportOfASetupFileIsWrittenAsPdfWithoutADisplay) {
    core::SetupRecord record = core::defaultSetupRecord();
    // This value must appear on the last page as the first Total Good Cans line, written with the
    // region's separators.
    record.ParamValue[12] = 1234567;
    // The name contains a space. Only the file name, not its folder, is expected in each page
    // heading.
    const auto file = folder.path() / "line 3.sdt";
    std::string error;
    ASSERT_TRUE(core::SetupFile::write(file, record, error)) << error;

    for (const auto& [region, landscape, pages, width, height, goodCans] : {
             // en_US prints portrait on Letter: 8.5 by 11 inches at 72 points an inch gives 612 by
             // 792 points, over 2 pages.
             ReportCase{"en_US", false, 2, 612, 792, "1,234,567"},
             ReportCase{"de_DE", true, 4, 842, 595, "1.234.567"},
         }) {
        const auto pdf = folder.path() / (std::string(region) + ".pdf");
        std::vector<std::string> args{file.string(), "--pdf", pdf.string()};
        if (landscape) args.push_back("--landscape");

        const RunResult run = cliWithoutDisplay(region, args);

        ASSERT_EQ(run.status, 0) << region << ": " << run.err;
        // The PDF is read back as text, one entry per page; on failure, error says why.
        const auto read = readPdfPages(pdf, &error);
        ASSERT_EQ(read.size(), pages) << region << ": " << error;
        // Page size is checked to within one point.
        EXPECT_NEAR(read[0].width, width, 1) << region;
        EXPECT_NEAR(read[0].height, height, 1) << region;
        for (const auto& page : read) {
            // The first text line of every page must be the heading with the file name.
            EXPECT_EQ(page.lines().front().text(), "VARNOX Report: [line 3.sdt]") << region;
        }
        EXPECT_TRUE(findLine(read.back(), "1. Total Good Cans: " + std::string(goodCans)))
            << region;
        // 1101 is the default record's PMT gain, expected on the first page in either region.
        EXPECT_TRUE(findLine(read[0], "1. PMT Gain (Voltage 0-1200V): 1101")) << region;
    }
    // No link, so no settings file either.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Support"));
}

TEST_F(CliEndToEnd, ReportFailuresSayWhyAndWriteNothing) {
    const auto garbage = folder.write("garbage.sdt", "not a set-up file");
    const auto good = folder.path() / "good.sdt";
    std::string error;
    ASSERT_TRUE(core::SetupFile::write(good, core::defaultSetupRecord(), error)) << error;
    const auto pdf = folder.path() / "report.pdf";
    const auto unreachable = folder.path() / "no such folder" / "report.pdf";

    const RunResult unreadable = cliWithoutDisplay("C", {garbage.string(), "--pdf", pdf.string()});
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_NE(unreadable.err.find("varnox-cli: cannot read the set-up file " + garbage.string()),
              std::string::npos)
        << unreadable.err;
    // A set-up file that cannot be read leaves no PDF behind.
    EXPECT_FALSE(std::filesystem::exists(pdf));

    const RunResult unwritable =
        cliWithoutDisplay("C", {good.string(), "--pdf", unreachable.string()});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("varnox-cli: cannot write the report file " +
                                  unreachable.string() + ": No such file or directory"),
              std::string::npos)
        << unwritable.err;
    // The report's missing parent folder is not created: the write fails with the system's
    // message, and the folder still does not exist.
    EXPECT_FALSE(std::filesystem::exists(unreachable.parent_path()));
}

// The report goes where its name leads, as a Unix tool's output would: into a FIFO, a device or
// standard output as they are, through links to the file at their end; a folder is refused.
TEST_F(CliEndToEnd, ReportIsWrittenIntoWhatItsNameLeadsTo) {
    const auto setup = folder.path() / "good.sdt";
    std::string error;
    ASSERT_TRUE(core::SetupFile::write(setup, core::defaultSetupRecord(), error)) << error;
    // Each run reports the same set-up file into a different destination.
    const auto report = [&setup](const std::filesystem::path& pdf) {
        return cliWithoutDisplay("C", {setup.string(), "--pdf", pdf.string()});
    };
    // A PDF starts with %PDF- and holds an %%EOF marker; checking both catches an empty write.
    const auto isPdf = [](const std::string& bytes) {
        return bytes.starts_with("%PDF-") && bytes.find("%%EOF") != std::string::npos;
    };

    // The FIFO and its reader are set up before the report runs, since opening a FIFO to write
    // waits for a reader at the other end.
    FifoReader fifo(folder.path() / "fifo.pdf");
    ASSERT_TRUE(fifo.ready());
    const RunResult intoFifo = report(folder.path() / "fifo.pdf");
    EXPECT_EQ(intoFifo.status, 0) << intoFifo.err;
    EXPECT_TRUE(isPdf(fifo.take())) << "the FIFO's reader got no report";
    // The FIFO is still a FIFO afterwards, not replaced by a regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(folder.path() / "fifo.pdf"));

    // The name "-" sends the PDF to standard output.
    const RunResult intoStandardOutput = report("-");
    EXPECT_EQ(intoStandardOutput.status, 0) << intoStandardOutput.err;
    EXPECT_TRUE(isPdf(intoStandardOutput.out));

    const RunResult intoNull = report("/dev/null");
    EXPECT_EQ(intoNull.status, 0) << intoNull.err;
    // /dev/null must still be a character device after the report is written into it.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

    std::filesystem::create_directory(folder.path() / "reports");
    // The link's target is relative to the link's own folder and does not exist yet. The report
    // must create reports/latest.pdf through it, and the link must stay a link.
    std::filesystem::create_symlink("reports/latest.pdf", folder.path() / "latest.pdf");
    const RunResult throughLink = report(folder.path() / "latest.pdf");
    EXPECT_EQ(throughLink.status, 0) << throughLink.err;
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "latest.pdf"));
    EXPECT_TRUE(isPdf(readFile(folder.path() / "reports" / "latest.pdf")));

    // A folder as the target fails with status 1 and the system's "Is a directory" message.
    const RunResult intoFolder = report(folder.path() / "reports");
    EXPECT_EQ(intoFolder.status, 1);
    EXPECT_NE(intoFolder.err.find("varnox-cli: cannot write the report file " +
                                  (folder.path() / "reports").string() + ": Is a directory"),
              std::string::npos)
        << intoFolder.err;
    // The folder still holds only latest.pdf, so the refused write left no file in it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / "reports"), {}), 1);
}

// Only the report loads Qt's GUI libraries: varnox-cli runs the report program beside it, and
// says so when that program is missing.
TEST_F(CliEndToEnd, OnlyTheReportProgramLoadsQtsGuiLibraries) {
    const std::filesystem::path cli = VARNOX_CLI;
    // The report program is expected in the same folder as varnox-cli.
    const auto reportProgram = cli.parent_path() / "varnox-cli-report";
    // ldd lists each program's shared libraries: libQt6Gui must be absent from varnox-cli and
    // present in the report program.
    const RunResult cliLibraries = runProgram({"/usr/bin/env", "ldd", cli.string()});
    const RunResult reportLibraries = runProgram({"/usr/bin/env", "ldd", reportProgram.string()});
    ASSERT_EQ(cliLibraries.status, 0) << cliLibraries.err;
    ASSERT_EQ(reportLibraries.status, 0) << reportLibraries.err;
    EXPECT_EQ(cliLibraries.out.find("libQt6Gui"), std::string::npos) << cliLibraries.out;
    EXPECT_NE(reportLibraries.out.find("libQt6Gui"), std::string::npos) << reportLibraries.out;

    // A copy of varnox-cli placed alone in the test folder has no report program beside it.
    const auto alone = folder.path() / "varnox-cli";
    std::filesystem::copy_file(cli, alone);
    const auto setup = folder.path() / "good.sdt";
    std::string error;
    ASSERT_TRUE(core::SetupFile::write(setup, core::defaultSetupRecord(), error)) << error;
    const auto pdf = folder.path() / "report.pdf";
    const RunResult withoutReportProgram =
        runProgram({alone.string(), "report", setup.string(), "--pdf", pdf.string()});
    // Without the report program, the command fails with status 1 and writes no PDF.
    EXPECT_EQ(withoutReportProgram.status, 1);
    EXPECT_NE(withoutReportProgram.err.find(
                  "varnox-cli: cannot find the report program varnox-cli-report"),
              std::string::npos)
        << withoutReportProgram.err;
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

}  // namespace
}  // namespace varnox::testing
