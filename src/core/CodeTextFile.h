#pragma once

#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FileFault.h"
#include "Places.h"
#include "link/Prompter.h"

namespace varnox::core {

// The two code text files of the Support folder: the board's internal fault codes and the
// communication network's error codes.
inline constexpr const char* faultCodesFileName = "FaultErrCodes.txt";
inline constexpr const char* commCodesFileName = "CommErrCodes.txt";

// A code as the files write it: upper-case hexadecimal of at least two digits ("0A", "FF"); a
// negative code as the board's 16-bit value ("FFFF").
std::string hexCode(int code);

// One record of a code text file: a code in hexadecimal ("0A") and the text that explains it,
// both as UTF-8.
struct CodeText {
    std::string code;
    std::string text;

    bool operator==(const CodeText&) const = default;
};

// What a code text file holds, as far as it could be read.
struct CodeTable {
    std::vector<CodeText> entries;
    // Why reading stopped before the end (a last record with only a code, a file too large
    // to be one of ours, a file that cannot be read); the entries before it stand.
    std::optional<FileFault> damage;

    // The text of the first or the last record with this code, compared without regard to
    // case; nothing when no record has it.
    const std::string* first(std::string_view code) const;
    const std::string* last(std::string_view code) const;
};

// The fields of a code text file as the development system writes them: separated by commas
// or line ends (CR LF, or LF), a field in double quotation marks may hold commas, blanks
// around an unquoted field do not count, and fields pair up as code, text. The bytes are
// Windows-1252.
CodeTable parseCodeText(std::string_view bytes);

// A code text file (FaultErrCodes.txt, CommErrCodes.txt): the user's own copy when there is
// one, else the shipped one, its name and folder's matched without regard to case. A window's
// loop asks for it on every pass, so the file is parsed again only when it has changed, and
// its damage is reported once for each version of the file.
class CodeTextFile {
public:
    // The code files are a few kilobytes; anything much larger is not one of them.
    static constexpr std::size_t largestFile = 1 << 20;

    CodeTextFile(Places places, std::string fileName);

    // The file's table; nothing when the file does not exist.
    const CodeTable* table();
    // The damage of the table() last returned, the first time it is asked for; nothing after
    // that until the file changes, and nothing for a sound or missing file.
    std::optional<FileFault> damageToReport();

private:
    // Tells one version of the file from another without reading it.
    struct Stamp {
        std::filesystem::path path;
        int statError = 0;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};

        bool operator==(const Stamp& other) const;
    };

    Stamp currentStamp() const;
    void reload(const Stamp& stamp);

    Places m_places;
    std::string m_fileName;
    std::optional<Stamp> m_stamp;
    bool m_present = false;
    bool m_damageReported = false;
    CodeTable m_table;
};

// "Fault Code (0AH): " and the fault file's text for the code; a damaged file is reported once
// through `prompter`.
std::string FaultDescription(CodeTextFile& faultTexts, link::Prompter& prompter, int FltCode);

}  // namespace varnox::core
