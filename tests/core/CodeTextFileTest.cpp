// The code text files: their fields, their encoding, damage, and the cache a window's loop
// reads them through.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/CodeTextFile.h"
#include "tests/support/TempFolder.h"

namespace varnox::testing {
namespace {

using core::CodeText;
using core::FileFault;

// damage is empty for a clean parse. When damage is set, the entries read before the fault are
// still returned.
struct ParseCase {
    const char* name;
    std::string bytes;
    std::vector<CodeText> entries;
    std::optional<FileFault> damage;
};

TEST(CodeTextFile, ReadsFieldsInPairsAsTheDevelopmentSystemWritesThem) {
    // Fault 62 is what a record gets when it has a code but its text field never comes.
    const FileFault pastEnd{62, "Input past end of file"};
    const ParseCase cases[] = {
        {"quoted comma",
         "0A,\"Check cable, then retry\"\r\n",
         {{"0A", "Check cable, then retry"}},
         {}},
        {"line ends and commas separate alike",
         "0A,First\r\n0B\r\nSecond\n  0C ,  Third text  ,0D,Fourth",
         {{"0A", "First"}, {"0B", "Second"}, {"0C", "Third text"}, {"0D", "Fourth"}},
         {}},
        {"blank lines hold no fields; an empty text is a field",
         "\r\n0A,\r\n\r\n  \r\n0B,x\r\n",
         {{"0A", ""}, {"0B", "x"}},
         {}},
        {"quotes keep blanks, what trails them is dropped",
         "0A, \" spaced \" junk,0B,\"open",
         {{"0A", " spaced "}, {"0B", "open"}},
         {}},
        {"Windows-1252 becomes UTF-8",
         "5A,\x80 5\xB0"
         "C caf\xE9 \x93ok\x94\r\n",
         {{"5A", "\u20AC 5\u00B0C caf\u00E9 \u201Cok\u201D"}},
         {}},
        {"Ctrl-Z ends the text",
         "0A,x\r\n\x1A"
         "garbage\r\n",
         {{"0A", "x"}},
         {}},
        {"a last record with only its code", "0A,First\r\n0B\r\n", {{"0A", "First"}}, pastEnd},
        {"a trailing comma opens a record", "0A,First,\r\n", {{"0A", "First"}}, pastEnd},
        {"empty", "", {}, {}},
    };
    for (const ParseCase& c : cases) {
        // SCOPED_TRACE puts the case name on any failure inside this pass of the loop.
        SCOPED_TRACE(c.name);
        const core::CodeTable table = core::parseCodeText(c.bytes);
        EXPECT_EQ(table.entries, c.entries);
        EXPECT_EQ(table.damage, c.damage);
    }
}

TEST(CodeTextFile, CodesMatchWithoutRegardToCaseFirstOrLast) {
    const core::CodeTable table = core::parseCodeText("0a,one\r\nFF,two\r\n0A,three\r\n");
    ASSERT_TRUE(table.first("0A") && table.last("0A"));
    EXPECT_EQ(*table.first("0A"), "one");
    // With a duplicated code, first returns the earliest entry and last the latest. Codes match
    // without regard to case, so "0a" and "0A" are the same code.
    EXPECT_EQ(*table.last("0A"), "three");
    EXPECT_EQ(*table.first("ff"), "two");
    EXPECT_EQ(table.first("0B"), nullptr);
    EXPECT_EQ(table.last("A"), nullptr) << "a code is compared whole";
}

TEST(CodeTextFile, HexCodesHaveAtLeastTwoDigits) {
    EXPECT_EQ(core::hexCode(0), "00");
    EXPECT_EQ(core::hexCode(10), "0A");
    EXPECT_EQ(core::hexCode(255), "FF");
    EXPECT_EQ(core::hexCode(0x1234), "1234");
    // -1 comes out as FFFF, which the test expects as four digits.
    EXPECT_EQ(core::hexCode(-1), "FFFF");
}

class CodeTextFileCache : public ::testing::Test {
protected:
    TempFolder folder;
    // The file is looked up under the temporary folder's portable places, and writeCodes puts it
    // in Support/FaultErrCodes.txt by default.
    core::CodeTextFile file{core::Places::portable(folder.path()), "FaultErrCodes.txt"};

    void writeCodes(const std::string& bytes,
                    const std::filesystem::path& name = "Support/FaultErrCodes.txt") {
        writeFile(folder.path() / name, bytes);
    }
    // The two marker strings keep "no file" apart from "file present but code missing".
    std::string textOf(const std::string& code) {
        const core::CodeTable* table = file.table();
        if (table == nullptr) return "(no file)";
        const std::string* text = table->first(code);
        return text ? *text : "(no code)";
    }
};

TEST_F(CodeTextFileCache, FollowsTheFileAsItComesChangesAndGoes) {
    // table is null until the file exists. It is read again when the content changes, and it turns
    // null again once the file is removed.
    EXPECT_EQ(file.table(), nullptr);
    // The folder and the file are found whatever case they are spelt in.
    writeCodes("0A,lower case folder\r\n", "support/faulterrcodes.txt");
    EXPECT_EQ(textOf("0A"), "lower case folder");

    // The lower-case folder is removed first so that only the properly spelt one remains to be
    // found.
    std::filesystem::remove_all(folder.path() / "support");
    writeCodes("0A,first\r\n");
    EXPECT_EQ(textOf("0A"), "first");
    writeCodes("0A,second and longer\r\n");
    EXPECT_EQ(textOf("0A"), "second and longer");
    std::filesystem::remove(folder.path() / "Support" / "FaultErrCodes.txt");
    EXPECT_EQ(file.table(), nullptr);
}

TEST_F(CodeTextFileCache, DamageIsReportedOnceForEachVersionOfTheFile) {
    writeCodes("0A,First\r\n0B\r\n");
    for (int pass = 0; pass < 3; ++pass) ASSERT_NE(file.table(), nullptr);
    // Reading the table three times does not use up the report. The first damageToReport returns
    // the fault, and later calls for the same content return nothing.
    EXPECT_EQ(file.damageToReport(), (FileFault{62, "Input past end of file"}));
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_EQ(textOf("0A"), "First");
        EXPECT_FALSE(file.damageToReport()) << "pass " << pass;
    }
    writeCodes("0A,Mended\r\n0B,Too\r\n0C\r\n");
    EXPECT_EQ(textOf("0B"), "Too");
    // New content that is damaged again is reported again, and sound content clears the report.
    EXPECT_TRUE(file.damageToReport()) << "a new damaged version is reported again";
    writeCodes("0A,Sound\r\n");
    ASSERT_NE(file.table(), nullptr);
    EXPECT_FALSE(file.damageToReport());
}

TEST_F(CodeTextFileCache, HugeFilesAndOtherThanFilesAreRefusedNotRead) {
    // One line of 2 MB without a line end.
    writeCodes("0A," + std::string(2 << 20, 'x'));
    ASSERT_NE(file.table(), nullptr);
    // The table exists but holds no entries, and fault 7 is reported once.
    EXPECT_TRUE(file.table()->entries.empty());
    const auto tooLarge = file.damageToReport();
    ASSERT_TRUE(tooLarge);
    EXPECT_EQ(tooLarge->number, 7);
    EXPECT_FALSE(file.damageToReport());

    std::filesystem::remove(folder.path() / "Support" / "FaultErrCodes.txt");
    ASSERT_EQ(::mkfifo((folder.path() / "Support" / "FaultErrCodes.txt").c_str(), 0600), 0);
    // A FIFO still yields a table, with fault 75 in place of the blocked read.
    ASSERT_NE(file.table(), nullptr) << "a FIFO with no writer must not block the reader";
    EXPECT_EQ(file.damageToReport(), (FileFault{75, "Path/File access error"}));
}

}  // namespace
}  // namespace varnox::testing
