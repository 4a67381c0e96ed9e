#include "JournalFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace varnox::core {
namespace {

constexpr std::size_t fieldCount = 6;
// A line longer than this is no journal entry; it is skipped unread, so a damaged or
// foreign file never takes unbounded memory for one line.
constexpr std::size_t longestLine = 64 * 1024;

std::string quoted(std::string_view field) {
    std::string text;
    bool needsQuotes = !field.empty() && (field.front() == ' ' || field.back() == ' ');
    for (char c : field) {
        if (c == '\r' || c == '\n') c = ' ';
        if (c == '"') text += '"';
        needsQuotes = needsQuotes || c == '"' || c == ',';
        text += c;
    }
    return needsQuotes ? '"' + text + '"' : text;
}

// The next line without its end; `tooLong` when it ran past longestLine (the rest of it is
// skipped). False at the end of the file.
bool nextLine(std::istream& in, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    char c = 0;
    bool any = false;
    while (in.get(c)) {
        any = true;
        if (c == '\n') break;
        if (line.size() < longestLine) {
            line += c;
        } else {
            tooLong = true;
        }
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

std::optional<JournalEntry> entryOf(std::string_view line) {
    const auto fields = csvFields(line);
    if (!fields || fields->size() != fieldCount || !parseJournalTime((*fields)[0])) {
        return std::nullopt;
    }
    const auto& f = *fields;
    return JournalEntry{f[0], f[1], f[2], f[3], f[4], f[5]};
}

}  // namespace

std::string journalLine(const JournalEntry& entry) {
    const std::string_view fields[] = {entry.time,     entry.source,   entry.parameter,
                                       entry.oldValue, entry.newValue, entry.result};
    std::string line;
    for (const auto field : fields) line += (line.empty() ? "" : ",") + quoted(field);
    return line + "\r\n";
}

std::optional<std::vector<std::string>> csvFields(std::string_view line) {
    std::vector<std::string> fields(1);
    bool inQuotes = false;
    bool wasQuoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inQuotes) {
            if (c != '"') {
                fields.back() += c;
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else {
                inQuotes = false;
            }
        } else if (c == ',') {
            fields.emplace_back();
            wasQuoted = false;
        } else if (c == '"') {
            // A quote opens a field only at its start.
            if (!fields.back().empty() || wasQuoted) return std::nullopt;
            inQuotes = wasQuoted = true;
        } else {
            if (wasQuoted) return std::nullopt;
            fields.back() += c;
        }
    }
    if (inQuotes) return std::nullopt;
    return fields;
}

JournalRead readJournal(const std::filesystem::path& file) {
    JournalRead read;
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return read;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        read.error = std::strerror(errno);
        return read;
    }
    std::string line;
    bool first = true;
    bool tooLong = false;
    while (nextLine(in, line, tooLong)) {
        if (tooLong) {
            ++read.damagedLines;
            first = false;
            continue;
        }
        const bool header = first && line == journalHeader;
        first = false;
        if (header || line.empty()) continue;
        if (auto entry = entryOf(line)) {
            read.entries.push_back(std::move(*entry));
        } else {
            ++read.damagedLines;
        }
    }
    return read;
}

std::vector<JournalEntry> entriesSince(const std::vector<JournalEntry>& entries,
                                       JournalInstant since) {
    std::vector<JournalEntry> chosen;
    for (const auto& entry : entries) {
        const auto time = parseJournalTime(entry.time);
        if (time && *time >= since) chosen.push_back(entry);
    }
    return chosen;
}

}  // namespace varnox::core
