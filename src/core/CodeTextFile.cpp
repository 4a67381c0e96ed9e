/*
 * Reads a comma-separated text file of code and text pairs, and caches the parsed table until the
 * file's stat stamp changes. FieldReader splits the text into fields, parseCodeText pairs them up,
 * and readTable adds the size and error handling of the file read. CodeTextFile::table compares
 * stamps before it hands out the cached table. FaultDescription formats a fault code in hex, looks
 * it up, and reports damage to the file through the prompter at most once per load.
 */
#include "CodeTextFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "FileAccess.h"
#include "link/ErrorText.h"
#include "link/Numbers.h"
#include "link/Text.h"
#include "link/Windows1252.h"

namespace varnox::core {
namespace {

using link::equalNoCase;
using link::trimBlanks;
using link::windows1252ToUtf8;

// A read cut short at CodeTextFile::largestFile gets this fault and is not parsed.
const FileFault fileTooLarge{7, "Out of memory: the file is larger than 1 MB."};

constexpr char endOfText = '\x1A';  // DOS editors end a text file with Ctrl-Z

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Reads the fields of the text one after another.
class FieldReader {
public:
    // Everything from the first Ctrl-Z on is dropped. With no Ctrl-Z, find gives npos and the
    // whole text is kept.
    explicit FieldReader(std::string_view text) : m_text(text.substr(0, text.find(endOfText))) {}

    // The next field, or nothing at the end of the text.
    std::optional<std::string> next() {
        skipBlanks();
        // A line end right after a comma closes an empty field; other line ends only
        // separate, so blank lines hold no fields.
        if (!m_afterComma) {
            while (m_at < m_text.size() && (isLineEnd(m_text[m_at]) || isBlank(m_text[m_at]))) {
                ++m_at;
            }
        }
        // After a trailing comma the end of the text still yields one empty field, so "A," gives
        // "A" and then "".
        if (m_at == m_text.size() && !m_afterComma) return std::nullopt;
        const std::string_view field = peek() == '"' ? quoted() : unquoted();
        m_afterComma = peek() == ',';
        if (m_afterComma) ++m_at;
        // Each field is converted from Windows-1252 to UTF-8 as it is returned.
        return windows1252ToUtf8(field);
    }

private:
    char peek() const { return m_at < m_text.size() ? m_text[m_at] : '\0'; }

    void skipBlanks() {
        while (m_at < m_text.size() && isBlank(m_text[m_at])) ++m_at;
    }

    // Up to the closing mark (or the end of the text); what follows it up to the next
    // separator is not part of the field.
    std::string_view quoted() {
        const std::size_t start = m_at + 1;
        // An unclosed quote runs the field to the end of the text.
        const std::size_t close = std::min(m_text.find('"', start), m_text.size());
        m_at = std::min(close + 1, m_text.size());
        // For the text "AB"x, the field is AB and the x is skipped.
        skipToSeparator();
        return m_text.substr(start, close - start);
    }

    std::string_view unquoted() {
        const std::size_t start = m_at;
        skipToSeparator();
        return trimBlanks(m_text.substr(start, m_at - start));
    }

    void skipToSeparator() { m_at = std::min(m_text.find_first_of(",\r\n", m_at), m_text.size()); }

    std::string_view m_text;
    std::size_t m_at = 0;
    bool m_afterComma = false;
};

const std::string* findText(const std::vector<CodeText>& entries, std::string_view code,
                            bool last) {
    const std::string* found = nullptr;
    for (const CodeText& entry : entries) {
        if (!equalNoCase(entry.code, code)) continue;
        found = &entry.text;
        // Codes match without regard to case. With `last`, the loop keeps going so the final
        // matching entry wins.
        if (!last) break;
    }
    return found;
}

// Nothing when the file has gone.
std::optional<CodeTable> readTable(const std::filesystem::path& file) {
    const FileContent content = readRegularFile(file, CodeTextFile::largestFile);
    CodeTable table;
    switch (content.status) {
        case FileContent::Status::Read:
            if (content.truncated) {
                table.damage = fileTooLarge;
                return table;
            }
            return parseCodeText(content.bytes);
        case FileContent::Status::Missing:
            // A missing file is the only case that yields no table. A file that cannot be read
            // gives a table that holds only its damage.
            return std::nullopt;
        case FileContent::Status::NotAFile:
        case FileContent::Status::Failed:
            break;
    }
    table.damage = fileFaultFor(content);
    return table;
}

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

std::string hexCode(int code) {
    const auto bits = static_cast<std::uint32_t>(code);
    // Negative codes down to -0x8000 print in their 16-bit form, so -1 gives FFFF. Other codes
    // print all 32 bits: -0x8001 gives FFFF7FFF, and 5 gives 05.
    const std::uint32_t value = code < 0 && code >= -0x8000 ? bits & 0xFFFF : bits;
    char digits[9] = {};
    std::snprintf(digits, sizeof digits, "%02X", value);
    return digits;
}

const std::string* CodeTable::first(std::string_view code) const {
    return findText(entries, code, false);
}

const std::string* CodeTable::last(std::string_view code) const {
    return findText(entries, code, true);
}

CodeTable parseCodeText(std::string_view bytes) {
    CodeTable table;
    FieldReader fields(bytes);
    while (auto code = fields.next()) {
        auto text = fields.next();
        // A code with no text after it marks the file as ending too early. The pairs read before
        // it are kept.
        if (!text) {
            table.damage = fileFault::pastEndOfFile;
            break;
        }
        table.entries.push_back({std::move(*code), std::move(*text)});
    }
    return table;
}

// ---- the file and its cache ---------------------------------------------------------------

CodeTextFile::CodeTextFile(Places places, std::string fileName)
    : m_places(std::move(places)), m_fileName(std::move(fileName)) {}

bool CodeTextFile::Stamp::operator==(const Stamp& other) const {
    // The times are compared field by field because timespec has no equality operator.
    return path == other.path && statError == other.statError && device == other.device &&
           inode == other.inode && size == other.size && sameTime(modified, other.modified) &&
           sameTime(changed, other.changed);
}

CodeTextFile::Stamp CodeTextFile::currentStamp() const {
    Stamp stamp;
    stamp.path = m_places.codeTextFile(m_fileName);
    struct stat info {};
    if (::stat(stamp.path.c_str(), &info) != 0) {
        // The stamp keeps errno, so a file that stays unreadable with the same error compares
        // equal and is not reread.
        stamp.statError = errno;
        return stamp;
    }
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim;
    stamp.changed = info.st_ctim;
    return stamp;
}

void CodeTextFile::reload(const Stamp& stamp) {
    m_stamp = stamp;
    // A fresh load lets its damage be reported again.
    m_damageReported = false;
    // Only ENOENT and ENOTDIR count as the file being absent. Any other stat error leaves the file
    // present, with the damage taken from that error.
    m_present = stamp.statError != ENOENT && stamp.statError != ENOTDIR;
    m_table = {};
    if (!m_present) return;
    if (stamp.statError != 0) {
        m_table.damage = fileFaultFor(stamp.statError);
        return;
    }
    auto table = readTable(stamp.path);
    // The file can vanish between the stat and the read; it then counts as absent.
    m_present = table.has_value();
    if (table) m_table = std::move(*table);
}

const CodeTable* CodeTextFile::table() {
    const Stamp stamp = currentStamp();
    // With no stamp yet, the first call always loads.
    if (!m_stamp || !(*m_stamp == stamp)) reload(stamp);
    return m_present ? &m_table : nullptr;
}

std::string FaultDescription(CodeTextFile& faultTexts, link::Prompter& prompter, int FltCode) {
    const std::string code = hexCode(FltCode);
    const std::string result = "Fault Code (" + code + "H): ";
    const CodeTable* table = faultTexts.table();
    if (table == nullptr) return result + "--- Fault File Not Found ---";
    // The first record with the code ends the search, so damage after it goes unnoticed.
    if (const std::string* text = table->first(code)) return result + *text;
    // Damage is raised only when the code was not found, and then only once per load.
    if (const auto damage = faultTexts.damageToReport()) {
        prompter.ask({link::errorNumberText(damage->number, damage->description),
                      "RSComm FaultDescription", link::Icon::Information, link::Buttons::Ok});
    }
    return result;
}

std::optional<FileFault> CodeTextFile::damageToReport() {
    // After the damage has been returned once, later calls give nothing until a changed stamp
    // reloads the table.
    if (!m_present || !m_table.damage || m_damageReported) return std::nullopt;
    m_damageReported = true;
    return m_table.damage;
}

}  // namespace varnox::core
