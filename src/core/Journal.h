#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "JournalFile.h"
#include "JournalTime.h"
#include "link/WriteObserver.h"

namespace varnox::core {

// The change journal: every write the link reports becomes one line of a CSV file that is
// only ever appended to. The file (and its folder) is made with the header on the first
// write; each line is written whole and flushed at once, so a crash loses at most the line
// being written. A journal that cannot be written never stops the write to the board: the
// failure is reported once, and later writes try again.
class Journal : public link::WriteObserver {
public:
    using Now = std::function<JournalClock::time_point()>;
    // Told the first time a line cannot be written: the reason, for the user.
    using FailureReport = std::function<void(const std::string& reason)>;

    explicit Journal(std::filesystem::path file, Now now = &JournalClock::now);

    // The journal in the program's data folder.
    static std::filesystem::path fileIn(const std::filesystem::path& dataFolder) {
        return dataFolder / journalFileName;
    }

    const std::filesystem::path& file() const { return m_file; }
    void onFailure(FailureReport report) { m_failureReport = std::move(report); }

    void boardWritten(const link::BoardWrite& write) override;
    // Appends the entry; false (reported once) when it could not be written.
    bool append(const JournalEntry& entry);

private:
    bool writeLine(const std::string& line, std::string& reason);

    std::filesystem::path m_file;
    Now m_now;
    FailureReport m_failureReport;
    bool m_failureReported = false;
};

}  // namespace varnox::core
