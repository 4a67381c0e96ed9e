/*
 * Turns journal entries into CSV lines and reads the journal file back into entries. readJournal
 * lets readCsvLog split the file and passes each line's fields to entryOf, which takes only
 * six-field lines whose first field parses as a time. entriesSince then filters parsed entries by
 * their time.
 */
#include "JournalFile.h"

#include "CsvLog.h"

namespace varnox::core {
namespace {

constexpr std::size_t fieldCount = 6;

std::optional<JournalEntry> entryOf(const std::vector<std::string>& f) {
    // The time must parse, but the entry keeps the text as written.
    if (f.size() != fieldCount || !parseJournalTime(f[0])) return std::nullopt;
    return JournalEntry{f[0], f[1], f[2], f[3], f[4], f[5]};
}

}  // namespace

std::string journalLine(const JournalEntry& entry) {
    return csvLine(
        {entry.time, entry.source, entry.parameter, entry.oldValue, entry.newValue, entry.result});
}

JournalRead readJournal(const std::filesystem::path& file) {
    JournalRead read;
    const CsvLogRead log = readCsvLog(file, journalHeader, [&](const auto& fields) {
        auto entry = entryOf(fields);
        if (entry) read.entries.push_back(std::move(*entry));
        // Tells readCsvLog whether this line gave an entry.
        return entry.has_value();
    });
    read.damagedLines = log.damagedLines;
    read.error = log.error;
    return read;
}

std::vector<JournalEntry> entriesSince(const std::vector<JournalEntry>& entries,
                                       JournalInstant since) {
    std::vector<JournalEntry> chosen;
    for (const auto& entry : entries) {
        // Each time text is parsed again; an entry whose time does not parse is left out.
        const auto time = parseJournalTime(entry.time);
        if (time && *time >= since) chosen.push_back(entry);
    }
    return chosen;
}

}  // namespace varnox::core
