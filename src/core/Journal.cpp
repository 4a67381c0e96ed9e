/*
 * Records each board write it is told of as one journal entry and appends it as a CSV line through
 * the shared CSV writer. A failure to write is passed once to the callback given to onFailure; the
 * write that caused it is still reported as false.
 */
#include "Journal.h"

#include "CellNames.h"
#include "CsvLog.h"

namespace varnox::core {
namespace {

// Values go to the board as number texts with a leading blank; the journal shows the number.
std::string trimmed(const std::string& text) {
    // "  42 " gives "42"; a text of only blanks gives an empty string.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

Journal::Journal(std::filesystem::path file, Now now)
    : m_file(std::move(file)), m_now(std::move(now)) {}

void Journal::boardWritten(const link::BoardWrite& write) {
    // The time comes from the injected clock when the write is reported.
    append({localTimeText(m_now()), write.source, parameterLabel(write.target),
            trimmed(write.oldValue), trimmed(write.newValue), write.result});
}

bool Journal::append(const JournalEntry& entry) {
    std::string reason;
    if (writeLine(journalLine(entry), reason)) return true;
    // The flag is set only when a callback exists, so a callback set later still hears of the next
    // failure; once told, it is never told again, even after later lines succeed.
    if (!m_failureReported && m_failureReport) {
        m_failureReported = true;
        m_failureReport("The change journal " + m_file.string() + " cannot be written (" + reason +
                        "). Writes to the board go on without it.");
    }
    return false;
}

bool Journal::writeLine(const std::string& line, std::string& reason) {
    return appendCsvLine(m_file, journalHeader, line, reason);
}

}  // namespace varnox::core
