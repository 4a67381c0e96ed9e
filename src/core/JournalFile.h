#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CsvLog.h"
#include "JournalTime.h"

namespace varnox::core {

// One line of the change journal: a write to the board.
struct JournalEntry {
    std::string time;  // local ISO 8601 with offset
    std::string source;
    std::string parameter;
    std::string oldValue;
    std::string newValue;
    std::string result;

    bool operator==(const JournalEntry&) const = default;
};

// The journal's first line.
inline constexpr std::string_view journalHeader = "time,source,parameter,old,new,result";
// The journal's file name in the data folder.
inline constexpr std::string_view journalFileName = "journal.csv";

// The entry as one CSV line (see csvLine).
std::string journalLine(const JournalEntry& entry);

// The journal as read: its entries oldest first, and how many lines were skipped because
// they were damaged (a broken quote, a wrong number of fields, a time that is none).
struct JournalRead {
    std::vector<JournalEntry> entries;
    int damagedLines = 0;
    // Why the file could not be read; empty when it was read or is simply not there yet.
    std::string error;
};

JournalRead readJournal(const std::filesystem::path& file);

// The entries made at `since` or later, in their order.
std::vector<JournalEntry> entriesSince(const std::vector<JournalEntry>& entries,
                                       JournalInstant since);

}  // namespace varnox::core
