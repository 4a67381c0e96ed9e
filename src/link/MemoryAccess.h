#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "BoardAddress.h"
#include "BoardRead.h"
#include "ByteExchange.h"

namespace varnox::link {

enum class WriteResult { Written, Refused, Failed };

// Typed access to the board's memory by board address, on the byte exchange: read mode 1
// (the board echoes the address high byte and answers the low byte with the data byte) and
// write mode 2 (the board echoes all three bytes). Entry values are checked and refused
// with the ENTRY ALERT box before anything is sent.
class MemoryAccess {
public:
    explicit MemoryAccess(ByteExchange& exchange) : m_exchange(exchange) {}

    // The cell's value; nothing on any failure (an echo mismatch included).
    std::optional<std::int64_t> read(std::string_view Add);
    // The same read, telling a failed link from a read that only went wrong.
    BoardRead readCell(std::string_view Add);
    WriteResult write(std::string_view Add, std::string_view DataValue);

private:
    enum class WriteOutcome { Done, Refused, LinkFailed, Mismatch };
    using Bytes = std::basic_string<std::uint8_t>;

    std::optional<BoardAddress> cachedOrParsed(std::string_view Add);
    WriteOutcome writeCell(std::string_view Add, std::string_view DataValue);
    std::optional<std::int64_t> entryValue(std::string_view DataValue);
    std::optional<Bytes> cellBytes(const BoardAddress& address, std::int64_t value);
    std::optional<std::uint8_t> bitCellByte(const BoardAddress& address, std::int64_t value,
                                            WriteOutcome& outcome);
    WriteOutcome sendCellBytes(const BoardAddress& address, const Bytes& bytes);
    void completeCommand(const std::uint8_t* rest, std::size_t count);
    void entryAlert(std::string_view message);

    ByteExchange& m_exchange;
    // The last address read in read mode and its parse; valid only while the board is in
    // read mode.
    std::string m_cachedText;
    BoardAddress m_cachedAddress;
};

}  // namespace varnox::link
