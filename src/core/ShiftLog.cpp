/*
 * Keeps a CSV log of closed shifts: readClosedShift takes the counts from the board's last-shift
 * cells, shiftLogLine turns a shift into one CSV line, and append adds it to the file under the
 * fixed header. readShiftLog parses the file back, rejects any line that does not hold a valid
 * time and fourteen non-negative counts, and keeps only the newest shifts. pocketTotals adds up
 * the pocket rejects of the shifts it is given.
 */
#include "ShiftLog.h"

#include <charconv>
#include <deque>

#include "BoardCells.h"
#include "CsvLog.h"

namespace varnox::core {
namespace {

// The good and rejected counts plus one count per pocket: 14 counts after the time field.
constexpr std::size_t countFields = 2 + ShiftRecord::pockets;

std::optional<std::int64_t> countOf(const std::string& text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole field must be the number: "12" passes, while "12x", an empty field, "-1" and
    // values beyond std::int64_t fail.
    if (error != std::errc{} || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

std::optional<ShiftRecord> shiftOf(const std::vector<std::string>& fields) {
    if (fields.size() != 1 + countFields || !parseJournalTime(fields[0])) return std::nullopt;
    std::array<std::int64_t, countFields> counts{};
    for (std::size_t i = 0; i < countFields; ++i) {
        const auto count = countOf(fields[1 + i]);
        if (!count) return std::nullopt;
        counts[i] = *count;
    }
    // counts[0] and counts[1] are the good and rejected cans; the rest are the pockets in column
    // order.
    ShiftRecord shift{fields[0], counts[0], counts[1], {}};
    std::copy(counts.begin() + 2, counts.end(), shift.pocketRejects.begin());
    return shift;
}

}  // namespace

std::string shiftLogLine(const ShiftRecord& shift) {
    std::vector<std::string> texts{std::to_string(shift.goodCans),
                                   std::to_string(shift.rejectedCans)};
    for (const auto rejects : shift.pocketRejects) texts.push_back(std::to_string(rejects));
    // The time comes first and the counts follow in header order, so the line matches the columns
    // of shiftLogHeader.
    std::vector<std::string_view> fields{shift.time};
    fields.insert(fields.end(), texts.begin(), texts.end());
    return csvLine(fields);
}

ShiftLogRead readShiftLog(const std::filesystem::path& file, std::size_t mostShifts) {
    ShiftLogRead read;
    std::deque<ShiftRecord> newest;
    // Returning false rejects the line; read.damagedLines is taken from the CSV reader's result
    // below.
    const CsvLogRead log = readCsvLog(file, shiftLogHeader, [&](const auto& fields) {
        auto shift = shiftOf(fields);
        if (!shift) return false;
        newest.push_back(std::move(*shift));
        // A sliding window of the newest mostShifts in the order the reader passes them: with
        // mostShifts 3 and five valid lines, the last three are kept and olderLeftOut is 2.
        if (newest.size() > mostShifts) {
            newest.pop_front();
            ++read.olderLeftOut;
        }
        return true;
    });
    read.shifts.assign(std::make_move_iterator(newest.begin()),
                       std::make_move_iterator(newest.end()));
    read.damagedLines = log.damagedLines;
    read.error = log.error;
    return read;
}

std::array<std::int64_t, ShiftRecord::pockets> pocketTotals(
    const std::vector<ShiftRecord>& shifts) {
    std::array<std::int64_t, ShiftRecord::pockets> totals{};
    for (const auto& shift : shifts) {
        for (int pocket = 0; pocket < ShiftRecord::pockets; ++pocket) {
            totals[pocket] += shift.pocketRejects[pocket];
        }
    }
    return totals;
}

ShiftLog::ShiftLog(std::filesystem::path file, Now now)
    : m_file(std::move(file)), m_now(std::move(now)) {}

std::optional<ShiftRecord> ShiftLog::readClosedShift(link::RSComm& link) {
    ShiftRecord shift;
    // The time is taken once, before any cell is read.
    shift.time = localTimeText(m_now());
    const auto read = [&](std::string_view cell, std::int64_t& count) {
        const link::BoardRead value = link.readCell(cell);
        // The value is stored when present, but success is judged separately by succeeded().
        if (value.value) count = *value.value;
        return value.succeeded();
    };
    // The first failed read ends the whole shift, so later cells are not read and no partial shift
    // is returned.
    if (!read(cells::lastShiftGood, shift.goodCans) ||
        !read(cells::lastShiftRejected, shift.rejectedCans)) {
        return std::nullopt;
    }
    for (int pocket = 0; pocket < ShiftRecord::pockets; ++pocket) {
        if (!read(cells::lastShiftPocketRejects(pocket), shift.pocketRejects[pocket])) {
            return std::nullopt;
        }
    }
    return shift;
}

bool ShiftLog::logClosedShift(link::RSComm& link) {
    const auto shift = readClosedShift(link);
    // append runs only when the read succeeded.
    return shift && append(*shift);
}

bool ShiftLog::append(const ShiftRecord& shift) {
    std::string reason;
    if (appendCsvLine(m_file, shiftLogHeader, shiftLogLine(shift), reason)) return true;
    // The flag is set only when a report is actually sent, and nothing here clears it, so one
    // ShiftLog reports at most one failure; each later append still tries to write.
    if (!m_failureReported && m_failureReport) {
        m_failureReported = true;
        m_failureReport("The shift log " + m_file.string() + " cannot be written (" + reason +
                        "). The shift was transferred all the same; later shifts are logged "
                        "once it can be written again.");
    }
    return false;
}

}  // namespace varnox::core
