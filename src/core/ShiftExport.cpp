/*
 * Writes the shift counts of a set-up record as a fixed sequence of CR LF lines, built up in a
 * Lines buffer, and saves that text as a whole file. shiftExportText only builds the text;
 * writeShiftExport adds the write and turns a failure into the reason text.
 */
#include "ShiftExport.h"

#include "core/FileAccess.h"
#include "link/Numbers.h"

namespace varnox::core {
namespace {

// A line of its own holding one blank, as the tools reading the file expect.
const char* const blankLine = " ";

class Lines {
public:
    void add(const std::string& line) { m_text += line + "\r\n"; }
    void values(const SetupRecord& record, int firstRow, int lastRow) {
        for (int row = firstRow; row <= lastRow; ++row) {
            const auto index = static_cast<std::size_t>(row);
            // A row past the end of ParamValue writes 0, so a short record still yields the full
            // line count.
            add(link::numberText(index < record.ParamValue.size() ? record.ParamValue[index] : 0));
        }
    }
    std::string take() { return std::move(m_text); }

private:
    std::string m_text;
};

}  // namespace

std::string shiftExportText(const SetupRecord& record, const std::string& title,
                            const std::string& date) {
    Lines lines;
    lines.add(title.empty() ? "untitled" : title);
    lines.add("Date: " + date);
    lines.add(blankLine);
    lines.add("Current Shift Data:");
    lines.add("(Good Cans, Total Rejects)");
    // Rows 12-13, 14-25, 26-27 and 28-39 give 28 value lines, and together with the 12 heading and
    // blank lines the text always has 40 lines.
    lines.values(record, 12, 13);
    lines.add(blankLine);
    lines.add("Current Shift Rejects Per Pocket:");
    lines.values(record, 14, 25);
    lines.add(blankLine);
    lines.add("Last Shift Data:");
    lines.add("(Good Can, Total Rejects)");
    lines.values(record, 26, 27);
    lines.add(blankLine);
    lines.add("Last Shift Trips per Spindle");
    lines.values(record, 28, 39);
    return lines.take();
}

std::optional<std::string> writeShiftExport(const std::filesystem::path& file,
                                            const SetupRecord& record, const std::string& title,
                                            const std::string& date) {
    const auto failure = core::writeFileWhole(file, shiftExportText(record, title, date));
    // No value means the write succeeded.
    if (!failure) return std::nullopt;
    return failure->description;
}

}  // namespace varnox::core
