/*
 * Console commands to show, load and save board memory. memorySpan() checks START and LEN for
 * "mem" and "save". "load-hex" reads a size-bounded regular file and parses all of it with
 * readIntelHex(). It writes bytes through Board::writeByte only after the whole file parses.
 * "save" writes intelHexOf() for the span to a file.
 */
#include "MemoryCommands.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "IntelHex.h"
#include "TextNumber.h"

namespace varnox::sim {
namespace {

using Arguments = BoardControl::Arguments;

// No image of a 64 KiB memory comes near this, whatever its record sizes.
constexpr std::uintmax_t largestHexFile = 4 * 1024 * 1024;
constexpr std::size_t bytesPerLine = 16;

struct Span {
    std::uint16_t start;
    std::size_t length;
};

// START and LEN, decimal or 0x-hexadecimal, within the 64 KiB memory.
std::optional<Span> memorySpan(std::string_view start, std::string_view length) {
    // The span must end by BoardMemory::size. Starting 16 bytes before the end, a length of 16 is
    // accepted and 17 is refused.
    const auto first = parseWholeNumberIn(start, 0, BoardMemory::size - 1);
    const auto count = parseWholeNumberIn(length, 1, BoardMemory::size);
    if (!first || !count || *first + *count > static_cast<std::int64_t>(BoardMemory::size)) {
        return std::nullopt;
    }
    return Span{static_cast<std::uint16_t>(*first), static_cast<std::size_t>(*count)};
}

// "2000: 01 02 ..." sixteen bytes a line.
std::string dump(const BoardMemory& memory, Span span) {
    std::string text;
    // Holds the longest piece, "\n" plus four hex digits and ':' plus the terminator: 7 chars.
    char field[8];
    for (std::size_t done = 0; done < span.length; ++done) {
        const auto address = static_cast<std::uint16_t>(span.start + done);
        if (done % bytesPerLine == 0) {
            // A line break goes before every address label but the first, so the text has no
            // trailing newline.
            std::snprintf(field, sizeof field, "%s%04X:", done == 0 ? "" : "\n", address);
            text += field;
        }
        std::snprintf(field, sizeof field, " %02X", memory.byte(address));
        text += field;
    }
    return text;
}

std::string showMemory(const Board& board, Arguments args) {
    const auto span = memorySpan(args[0], args[1]);
    if (!span) return "error: mem: START and LEN must lie within 0 to 65535";
    return dump(board.memory(), *span);
}

// Only a regular file is read: a FIFO named by mistake would hang the board.
std::optional<std::string> readSmallFile(const std::filesystem::path& file, std::string& error) {
    std::error_code code;
    // With an error_code, a missing or unreadable path yields false and is reported as "not a
    // file".
    if (!std::filesystem::is_regular_file(file, code)) {
        error = "not a file";
        return std::nullopt;
    }
    // On error file_size returns uintmax_t(-1), which also exceeds the limit.
    if (std::filesystem::file_size(file, code) > largestHexFile) {
        error = "too large for a 64 KiB image";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // bad() reports a read failure only. Reaching the end of the file is the normal way this read
    // stops.
    if (in.bad()) {
        error = "cannot be read";
        return std::nullopt;
    }
    return text;
}

// All or nothing: a file refused on its last line changes no byte.
std::string loadHex(Board& board, Arguments args) {
    const std::string name(args[0]);
    std::string error;
    const auto text = readSmallFile(name, error);
    if (!text) return "error: load-hex: " + name + ": " + error;
    const auto image = readIntelHex(*text);
    if (const auto* reason = std::get_if<std::string>(&image)) {
        return "error: load-hex: " + name + ": " + *reason;
    }
    // Reached only once every record has parsed.
    for (const HexBlock& block : std::get<std::vector<HexBlock>>(image)) {
        for (std::size_t i = 0; i < block.bytes.size(); ++i) {
            board.writeByte(static_cast<std::uint16_t>(block.address + i), block.bytes[i]);
        }
    }
    return "ok";
}

std::string saveHex(const Board& board, Arguments args) {
    const auto span = memorySpan(args[0], args[1]);
    if (!span) return "error: save: START and LEN must lie within 0 to 65535";
    const std::string name(args[2]);
    // Truncates any existing file, even if the write then fails.
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << intelHexOf(board.memory(), span->start, span->length);
    // Closing flushes, so a failed open, write or flush all show up in the check that follows.
    out.close();
    if (!out) return "error: save: " + name + ": cannot be written";
    return "ok";
}

}  // namespace

void addMemoryCommands(BoardControl& control, Board& board) {
    control.add({.name = "mem",
                 .arguments = "START LEN",
                 .help = "memory in hexadecimal, 16 bytes a line ('2000: 01 02 ...')",
                 .fewestArguments = 2,
                 .mostArguments = 2,
                 .handler = [&board](Arguments args) { return showMemory(board, args); }});
    control.add({.name = "load-hex",
                 .arguments = "FILE",
                 .help = "loads an Intel HEX file into memory, all or nothing",
                 .fewestArguments = 1,
                 .mostArguments = 1,
                 .handler = [&board](Arguments args) { return loadHex(board, args); }});
    control.add({.name = "save",
                 .arguments = "START LEN FILE",
                 .help = "writes LEN bytes of memory from START to FILE as Intel HEX",
                 .fewestArguments = 3,
                 .mostArguments = 3,
                 .handler = [&board](Arguments args) { return saveHex(board, args); }});
}

}  // namespace varnox::sim
