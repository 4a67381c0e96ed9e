/*
 * Collects ADDR=VALUE presets from single assignments, text and files, and later writes them into
 * board memory. Each entry goes through parse, which checks it against the cell it names, so a
 * failing entry never reaches m_entries. applyTo writes entries in the order added, so a later
 * entry for the same cell overwrites an earlier one.
 */
#include "Presets.h"

#include <fstream>
#include <sstream>

#include "TextNumber.h"

namespace varnox::sim {

std::optional<std::string> Presets::add(std::string_view assignment, std::string_view source) {
    Entry entry;
    if (auto error = parse(assignment, entry)) {
        return std::string(source) + ": '" + std::string(assignment) + "': " + *error;
    }
    m_entries.push_back(entry);
    return std::nullopt;
}

std::optional<std::string> Presets::addLines(std::string_view text, std::string_view fileName) {
    std::vector<Entry> parsed;
    int lineNumber = 0;
    std::size_t start = 0;
    // Using <= lets an empty text, or a last line with no newline, still get one pass; find
    // returns npos there, which min caps at the text's size.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Everything from the first # on is dropped before trimming, so "W100=5 # note" parses as
        // W100=5.
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        Entry entry;
        if (auto error = parse(line, entry)) {
            return std::string(fileName) + " line " + std::to_string(lineNumber) + ": '" +
                   std::string(line) + "': " + *error;
        }
        parsed.push_back(entry);
    }
    // Entries wait in parsed until the whole text has passed, so a file with any bad line adds
    // nothing.
    m_entries.insert(m_entries.end(), parsed.begin(), parsed.end());
    return std::nullopt;
}

std::optional<std::string> Presets::addFile(const std::filesystem::path& file) {
    // Read in binary so the bytes reach addLines as they are in the file.
    std::ifstream in(file, std::ios::binary);
    if (!in) return file.string() + ": cannot be read";
    std::ostringstream text;
    text << in.rdbuf();
    return addLines(text.str(), file.string());
}

void Presets::applyTo(BoardMemory& memory) const {
    for (const Entry& entry : m_entries) {
        memory.setCell(entry.address, static_cast<std::uint32_t>(entry.value));
    }
}

// Checks run in order: the = sign, the address, the number, then whether it fits the cell. The
// first failure gives the message and leaves entry untouched.
std::optional<std::string> Presets::parse(std::string_view assignment, Entry& entry) {
    const std::size_t equals = assignment.find('=');
    if (equals == std::string_view::npos) return "expected ADDR=VALUE";
    const auto address = link::parseBoardAddress(trimmed(assignment.substr(0, equals)));
    if (!address) return "not a board address";
    const auto value = parseWholeNumber(trimmed(assignment.substr(equals + 1)));
    if (!value) return "the value is not a whole number";
    if (!BoardMemory::fits(*address, *value)) return "the value does not fit the cell";
    entry = {*address, *value};
    return std::nullopt;
}

}  // namespace varnox::sim
