// The change journal: its CSV file, its times, and the lines writes through the link make.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "../support/LinkFixture.h"
#include "../support/TempFolder.h"
#include "core/Journal.h"
#include "sim/LimitSwitch.h"

namespace varnox {
namespace {

using core::JournalEntry;
using testing::TempFolder;

// Only the time and the new value vary between entries. The source, parameter, old value and
// result stay fixed.
JournalEntry entryAt(const std::string& time, const std::string& newValue) {
    return {time, "Main Display", "W1108", "3", newValue, "written"};
}

// Local time as the named zone has it, for as long as the object lives.
class ZoneScope {
public:
    // The previous TZ, if any, is kept so the destructor can tell an unset variable from a set
    // one. tzset makes the C library reread TZ, so later local-time conversions use this zone.
    explicit ZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ")) m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneScope() {
        if (m_old) {
            ::setenv("TZ", m_old->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::optional<std::string> m_old;
};

// Builds a UTC instant from a civil date via sys_days. Seconds default to 0.
core::JournalInstant utc(int year, int month, int day, int hour, int minute, int second = 0) {
    using namespace std::chrono;
    return sys_days{std::chrono::year{year} / month / day} + hours{hour} + minutes{minute} +
           seconds{second};
}

TEST(JournalFile, FieldsSurviveTheRoundTripWithTheirQuotingAndLineBreaksBecomeBlanks) {
    struct Case {
        std::string field;
        std::string line;  // how the field is written
        std::string back;  // what a reader gets
    };
    // A comma, a quote (written doubled) or leading and trailing blanks make the field quoted.
    // Each CR and LF becomes one blank, so "two\r\nlines" becomes "two  lines" with two blanks. An
    // empty field is written as nothing.
    const Case cases[] = {
        {"plain", "plain", "plain"},
        {"a,b", "\"a,b\"", "a,b"},
        {"say \"on\"", "\"say \"\"on\"\"\"", "say \"on\""},
        {" padded ", "\" padded \"", " padded "},
        {"two\r\nlines", "two  lines", "two  lines"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const JournalEntry entry{"2026-12-13T18:20:05+01:00", c.field, "p", "o", "n", "r"};
        const std::string line = core::journalLine(entry);
        EXPECT_EQ(line, "2026-12-13T18:20:05+01:00," + c.line + ",p,o,n,r\r\n");
        // The trailing CR LF is removed before splitting. csvFields returns an empty optional for
        // a line it cannot split.
        const auto fields = core::csvFields(line.substr(0, line.size() - 2));
        ASSERT_TRUE(fields);
        ASSERT_EQ(fields->size(), 6u);
        EXPECT_EQ((*fields)[1], c.back);
    }
}

TEST(JournalFile, TheHeaderIsWrittenOnceAndARestartedJournalAppends) {
    const TempFolder folder;
    // The folders data and varnox do not exist yet, and the first append must create them. The
    // first Journal is a temporary, gone before second opens the same file.
    const auto file = core::Journal::fileIn(folder.path() / "data" / "varnox");
    core::Journal(file).append(entryAt("2026-12-13T18:00:00+01:00", "1"));
    core::Journal second(file);
    second.append(entryAt("2026-12-13T18:01:00+01:00", "2"));
    second.append(entryAt("2026-12-13T18:02:00+01:00", "3"));

    const std::string text = testing::readFile(file);
    // rfind from 0 finds the header only at the very start, so a result of 0 means the file begins
    // with it.
    EXPECT_EQ(text.rfind("time,source,parameter,old,new,result\r\n", 0), 0u) << text;
    // The first and last occurrences coincide only when the header appears once.
    EXPECT_EQ(text.find("time,source"), text.rfind("time,source")) << "header written twice";
    const auto read = core::readJournal(file);
    ASSERT_EQ(read.entries.size(), 3u);
    EXPECT_EQ(read.entries[0].newValue, "1");
    EXPECT_EQ(read.entries[2].newValue, "3");
    EXPECT_EQ(read.damagedLines, 0);
}

TEST(JournalFile, DamagedLinesAreSkippedAndCountedAndTheRestIsRead) {
    const TempFolder folder;
    const std::string good = core::journalLine(entryAt("2026-12-13T18:00:00+01:00", "7"));
    // The lines here end in LF alone and are still read. The five damaged lines are: the open
    // quote, too few fields, an unreadable time, a 100,000-character line, and the last line,
    // which is cut off without a line end.
    const auto file = folder.write("journal.csv", std::string(core::journalHeader) + "\r\n" + good +
                                                      "2026-12-13T18:00:00Z,\"open quote,p,o,n,r\n"
                                                      "2026-12-13T18:00:00Z,too,few\n"
                                                      "yesterday,s,p,o,n,r\n" +
                                                      std::string(100'000, 'x') + "\n" + good +
                                                      "2026-12-13T18:05:00Z,cut off in the mid");
    const auto read = core::readJournal(file);
    EXPECT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(read.damagedLines, 5);
    // Damaged lines are not an error for the read as a whole.
    EXPECT_TRUE(read.error.empty());
    EXPECT_TRUE(core::readJournal(folder.path() / "none.csv").entries.empty());
}

TEST(JournalFile, AJournalThatCannotBeWrittenIsReportedOnceAndTriedAgainLater) {
    const TempFolder folder;
    // A file where the journal's folder should be.
    const auto blocker = folder.write("data", "not a folder");
    core::Journal journal(core::Journal::fileIn(blocker / "varnox"));
    std::vector<std::string> reports;
    journal.onFailure([&](const std::string& reason) { reports.push_back(reason); });

    EXPECT_FALSE(journal.append(entryAt("2026-12-13T18:00:00+01:00", "1")));
    EXPECT_FALSE(journal.append(entryAt("2026-12-13T18:01:00+01:00", "2")));
    // Two failed appends give one report.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("cannot be written"), std::string::npos) << reports[0];

    std::filesystem::remove(blocker);
    // With the obstacle removed, the next append creates the folders and succeeds. Only that entry
    // is in the file: entries that failed earlier are not written later.
    EXPECT_TRUE(journal.append(entryAt("2026-12-13T18:02:00+01:00", "3")));
    EXPECT_EQ(core::readJournal(journal.file()).entries.size(), 1u);
}

TEST(JournalTime, LocalTimesCarryTheirOffsetAndParseBackToTheSameInstant) {
    // A POSIX TZ string: UTC+1 in winter, and UTC+2 from the last Sunday of March to the last
    // Sunday of October. So 17:20:05 UTC in December prints as 18:20:05+01:00, and 10:00 UTC in
    // July as 12:00+02:00.
    const ZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const auto winter = utc(2026, 12, 13, 17, 20, 5);
    EXPECT_EQ(core::localTimeText(winter), "2026-12-13T18:20:05+01:00");
    EXPECT_EQ(core::localTimeText(utc(2026, 7, 1, 10, 0)), "2026-07-01T12:00:00+02:00");
    EXPECT_EQ(core::parseJournalTime(core::localTimeText(winter)), winter);

    struct Case {
        const char* text;
        std::optional<core::JournalInstant> instant;
    };
    // A text without an offset is read as local time: 18:00 in December is 17:00 UTC, and a bare
    // date is local midnight, 23:00 UTC the day before. An offset of -0530 without a colon adds
    // 5h30, giving 23:30 UTC, and the .250 fraction is not in the expected instant. Month 13, hour
    // 25, a time with no date, trailing words and an empty text all give nullopt.
    const Case cases[] = {
        {"2026-12-13T18:00", utc(2026, 12, 13, 17, 0)},  // local
        {"2026-12-13 18:00:30", utc(2026, 12, 13, 17, 0, 30)},
        {"2026-12-13", utc(2026, 12, 12, 23, 0)},
        {"2026-12-13T18:00:00+01:00", utc(2026, 12, 13, 17, 0)},
        {"2026-12-13T18:00:00.250-0530", utc(2026, 12, 13, 23, 30)},
        {"2026-12-13T18:00Z", utc(2026, 12, 13, 18, 0)},
        {"2026-13-01T00:00", std::nullopt},
        {"2026-12-13T25:00", std::nullopt},
        {"18:00", std::nullopt},
        {"2026-12-13T18:00 tomorrow", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(core::parseJournalTime(c.text), c.instant);
    }
}

TEST(JournalTime, EntriesSinceAnInstantKeepTheirOrderWhateverTheirOffset) {
    // In UTC these are 16:59:59, 17:00:00 and 17:30:00. An entry exactly at the instant is kept,
    // and the order of the input is kept.
    const std::vector<JournalEntry> entries = {
        entryAt("2026-12-13T17:59:59+01:00", "before"),
        entryAt("2026-12-13T17:00:00Z", "at"),
        entryAt("2026-12-13T19:30:00+02:00", "after, other offset"),
    };
    // The offsets differ, so the selection must compare instants, not the time texts.
    const auto chosen = core::entriesSince(entries, utc(2026, 12, 13, 17, 0));
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].newValue, "at");
    EXPECT_EQ(chosen[1].newValue, "after, other offset");
}

// ---- writes through the link -----------------------------------------------------------------

class JournalOfTheLink : public testing::LinkFixture {
protected:
    // The clock is fixed at 18:20 UTC, so every line written through the link must parse back to
    // that instant.
    core::Journal journal{core::Journal::fileIn(folder.path() / "data"),
                          [] { return core::JournalClock::time_point{utc(2026, 12, 13, 18, 20)}; }};

    // The journal is attached before going online, so every write the tests make reaches it.
    // "VARNOX" is the source used when no WriteSource is in scope.
    void SetUp() override {
        rs.setWriteObserver(&journal);
        rs.setDefaultWriteSource("VARNOX");
        goOnline();
    }
    // Reads back from the file, so each check goes through the written CSV rather than the
    // in-memory entry.
    std::vector<JournalEntry> lines() const { return core::readJournal(journal.file()).entries; }

    sim::LimitSwitch pls{board, clock};
};

TEST_F(JournalOfTheLink, EachCellWriteIsOneLineWithItsSourceCellValuesAndResult) {
    {
        // The source applies only inside this block. The lowercase cell is journalled as W1108
        // with its description after it, and the third argument becomes the old value.
        const link::RSComm::WriteSource source(rs, "PMT Set-Up");
        rs.RSWrite("w1108", "5", "3");
        // The entry alert for "abc" is answered Ok, and the write is journalled as refused with no
        // old value.
        prompter.answer(link::Answer::Ok);  // the entry alert
        rs.RSWrite("B69", "abc");
    }
    rs.RSWrite("F79", "1");
    // The board stops answering after the bytes it has received so far. The no-reply box is then
    // cancelled, and the write is journalled as failed.
    board.faults().silentAfter = board.bytesReceived();
    prompter.answer(link::Answer::Cancel);  // the no-reply box
    rs.RSWrite("B56", "9", "4");

    const auto entries = lines();
    ASSERT_EQ(entries.size(), 4u);
    const JournalEntry expected[] = {
        {"", "PMT Set-Up", "W1108 Current shift rejects per pocket #1", "3", "5", "written"},
        {"", "PMT Set-Up", "B69 Desired good can PMT value", "", "abc", "refused"},
        {"", "VARNOX", "F79 calibrate PMT", "", "1", "written"},
        {"", "VARNOX", "B56 PMT input offset, magnitude", "4", "9", "failed"},
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        // Times are compared as instants, because their text depends on the machine's local zone.
        // The time is then cleared so the remaining fields can be compared whole.
        EXPECT_EQ(core::parseJournalTime(entries[i].time), utc(2026, 12, 13, 18, 20));
        JournalEntry got = entries[i];
        got.time.clear();
        EXPECT_EQ(got, expected[i]);
    }
    EXPECT_EQ(board.memory().cell("W1108"), 5);
}

TEST_F(JournalOfTheLink, LimitSwitchCommandsAreOneLineEachWithWhatTheyDid) {
    // Every command in this scope is journalled under "Machine Timing". The channel is the
    // parameter.
    const link::RSComm::WriteSource source(rs, "Machine Timing");
    EXPECT_TRUE(rs.SingleSetpoint(3, 10, 20, true));
    EXPECT_TRUE(rs.ClearPLSChan(4));
    prompter.answer(link::Answer::Ok);  // channel 9 does not exist
    // The refused channel still gets a line, with result "failed".
    EXPECT_FALSE(rs.ClearPLSChan(9));

    const auto entries = lines();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].source, "Machine Timing");
    EXPECT_EQ(entries[0].parameter, "PLS channel 3");
    EXPECT_EQ(entries[0].newValue, "cleared, then single setpoint ON 10 OFF 20");
    EXPECT_EQ(entries[0].result, "written");
    EXPECT_EQ(entries[1].newValue, "cleared");
    EXPECT_EQ(entries[2].parameter, "PLS channel 9");
    EXPECT_EQ(entries[2].result, "failed");
}

TEST_F(JournalOfTheLink, AJournalThatCannotBeWrittenDoesNotStopTheWrite) {
    const auto blocker = folder.write("blocked", "a file, not a folder");
    core::Journal unwritable(core::Journal::fileIn(blocker / "varnox"));
    int reports = 0;
    unwritable.onFailure([&](const std::string&) { ++reports; });
    // This journal replaces the fixture's own as the observer. Both writes must still reach the
    // board, and the failure is reported once, not once per write.
    rs.setWriteObserver(&unwritable);

    EXPECT_EQ(rs.RSWrite("W1110", "42"), link::WriteResult::Written);
    EXPECT_EQ(rs.RSWrite("W1112", "43"), link::WriteResult::Written);
    EXPECT_EQ(board.memory().cell("W1110"), 42);
    EXPECT_EQ(board.memory().cell("W1112"), 43);
    EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace varnox
