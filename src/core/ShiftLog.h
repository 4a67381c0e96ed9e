#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "JournalTime.h"
#include "link/RSComm.h"

namespace varnox::core {

// One shift as the board closed it: when, its good and rejected cans, and its rejects per
// pocket.
struct ShiftRecord {
    static constexpr int pockets = 12;

    std::string time;  // local ISO 8601 with offset
    std::int64_t goodCans = 0;
    std::int64_t rejectedCans = 0;
    std::array<std::int64_t, pockets> pocketRejects{};

    bool operator==(const ShiftRecord&) const = default;
};

// The shift log's first line: what each column holds.
inline constexpr std::string_view shiftLogHeader =
    "time,good,rejected,pocket1,pocket2,pocket3,pocket4,pocket5,pocket6,pocket7,pocket8,"
    "pocket9,pocket10,pocket11,pocket12";
inline constexpr std::string_view shiftLogFileName = "shifts.csv";

// The shift as one line of the log (CR LF at the end).
std::string shiftLogLine(const ShiftRecord& shift);

// The log as read: its shifts oldest first.
struct ShiftLogRead {
    std::vector<ShiftRecord> shifts;
    // Lines skipped: a broken quote, a wrong number of fields, a time or count that is none.
    int damagedLines = 0;
    // Older shifts left out beyond the most a read keeps.
    std::size_t olderLeftOut = 0;
    // Why the file could not be read; empty when it was read or is simply not there yet.
    std::string error;
};

// Enough for three shifts a day for ninety years: a larger file is no log of ours, and only
// its newest shifts are kept.
inline constexpr std::size_t mostShiftsRead = 100'000;

ShiftLogRead readShiftLog(const std::filesystem::path& file,
                          std::size_t mostShifts = mostShiftsRead);

// The rejects per pocket of the shifts, added up.
std::array<std::int64_t, ShiftRecord::pockets> pocketTotals(const std::vector<ShiftRecord>& shifts);

// The shift log: every "Transfer Data" (the end of a shift) appends the shift the board has
// just closed, read from its last-shift cells, to a CSV file that is only ever appended to.
// A log that cannot be written never stops the shift change: the failure is reported once,
// and later shifts try again.
class ShiftLog {
public:
    using Now = std::function<JournalClock::time_point()>;
    using FailureReport = std::function<void(const std::string& reason)>;

    explicit ShiftLog(std::filesystem::path file, Now now = &JournalClock::now);

    static std::filesystem::path fileIn(const std::filesystem::path& dataFolder) {
        return dataFolder / shiftLogFileName;
    }

    const std::filesystem::path& file() const { return m_file; }
    void onFailure(FailureReport report) { m_failureReport = std::move(report); }

    // The shift in the board's last-shift cells, timed now; nothing when a read failed.
    std::optional<ShiftRecord> readClosedShift(link::RSComm& link);
    // Reads the shift the board has just closed and appends it. False when it could not be
    // read (the link has told the user) or written (reported once).
    bool logClosedShift(link::RSComm& link);
    // Appends the shift; false (reported once) when it could not be written.
    bool append(const ShiftRecord& shift);

private:
    std::filesystem::path m_file;
    Now m_now;
    FailureReport m_failureReport;
    bool m_failureReported = false;
};

}  // namespace varnox::core
