// Typed access to the board's memory: read mode 1 and write mode 2.
#include "MemoryAccess.h"

#include <algorithm>

#include "Text.h"

namespace varnox::link {
namespace {

constexpr int readModeId = 1;
constexpr int readModeByte = 1;
constexpr int writeModeId = 2;
constexpr int writeModeByte = 2;
constexpr std::int64_t doubleWordBase = 10000;
constexpr std::int64_t saturatedEntry = 999'999'999'999;
constexpr int failed = ByteExchange::ExchangeFailed;

std::uint8_t highByte(int address) {
    return static_cast<std::uint8_t>(address / 256);
}
std::uint8_t lowByte(int address) {
    return static_cast<std::uint8_t>(address % 256);
}

std::int64_t decodeCell(const BoardAddress& address, const std::uint8_t* data) {
    switch (address.kind) {
        case CellKind::Word:
            return data[1] * 256 + data[0];
        case CellKind::DoubleWord:
            // Two base-10000 words; a low word of 10000 or more is taken as it stands.
            return (data[3] * 256 + data[2]) * doubleWordBase + data[1] * 256 + data[0];
        case CellKind::Byte:
            break;
    }
    if (address.bit) return (data[0] & address.mask()) != 0 ? 1 : 0;
    return data[0];
}

}  // namespace

// ---- read ---------------------------------------------------------------------------------

// Repeated reads of one address in read mode skip both the mode select and the parse.
std::optional<BoardAddress> MemoryAccess::cachedOrParsed(std::string_view Add) {
    if (m_exchange.plcMode() == readModeId && equalNoCase(Add, m_cachedText))
        return m_cachedAddress;
    const auto address = parseBoardAddress(Add);
    if (!address) return std::nullopt;
    if (m_exchange.plcMode() != readModeId && !m_exchange.selectMode(readModeId, readModeByte))
        return std::nullopt;
    m_cachedText = Add;
    m_cachedAddress = *address;
    return address;
}

std::optional<std::int64_t> MemoryAccess::read(std::string_view Add) {
    const auto address = cachedOrParsed(Add);
    if (!address) return std::nullopt;
    m_exchange.noteAccess(CellAccess::Way::Read, Add, *address);
    std::uint8_t data[4] = {};
    for (int k = 0; k < address->size(); ++k) {
        const int cellByte = address->byteNumber + k;
        // The board echoes the high byte and answers the low byte with the data byte.
        const int echo = m_exchange.exchange(highByte(cellByte), true);
        if (echo == failed) return std::nullopt;
        if (echo != highByte(cellByte)) {
            m_exchange.noteWrongEcho();
            m_exchange.forgetMode();
            return std::nullopt;
        }
        const int reply = m_exchange.exchange(lowByte(cellByte), true);
        if (reply == failed) return std::nullopt;
        data[k] = static_cast<std::uint8_t>(reply);
    }
    return decodeCell(*address, data);
}

BoardRead MemoryAccess::readCell(std::string_view Add) {
    BoardRead result{read(Add)};
    result.linkFailed = m_exchange.CommError;
    return result;
}

// ---- write --------------------------------------------------------------------------------

WriteResult MemoryAccess::write(std::string_view Add, std::string_view DataValue) {
    WriteOutcome outcome = writeCell(Add, DataValue);
    for (int attempt = 1; outcome == WriteOutcome::Mismatch; ++attempt) {
        // The board's mode is in doubt after a wrong echo. One more attempt from a fresh
        // mode select; a second failure goes unreported.
        m_exchange.forgetMode();
        if (attempt == 2) break;
        m_exchange.noteRetry();
        outcome = writeCell(Add, DataValue);
    }
    switch (outcome) {
        case WriteOutcome::Done:
            return WriteResult::Written;
        case WriteOutcome::Refused:
            return WriteResult::Refused;
        default:
            return WriteResult::Failed;
    }
}

void MemoryAccess::entryAlert(std::string_view message) {
    m_exchange.prompter().ask(
        {"Error:\r" + std::string(message), "ENTRY ALERT", Icon::Critical, Buttons::Ok});
}

// Digits count; blanks, "%", ",", "." and the degree sign are dropped, so "12.5" is 125.
std::optional<std::int64_t> MemoryAccess::entryValue(std::string_view DataValue) {
    std::int64_t value = 0;
    for (std::size_t i = 0; i < DataValue.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(DataValue[i]);
        if (c >= '0' && c <= '9') {
            value = std::min(value * 10 + (c - '0'), saturatedEntry);
        } else if (c == 0xC2 && i + 1 < DataValue.size() &&
                   static_cast<unsigned char>(DataValue[i + 1]) == 0xB0) {
            ++i;  // the degree sign in UTF-8
        } else if (c != ' ' && c != '%' && c != ',' && c != '.' && c != 0xB0) {
            entryAlert("Only Numerical Data Allowed.");
            return std::nullopt;
        }
    }
    return value;
}

// The bytes of a whole byte, word or double word cell in increasing address order, or
// nothing when the entry is out of the cell's range.
std::optional<MemoryAccess::Bytes> MemoryAccess::cellBytes(const BoardAddress& address,
                                                           std::int64_t value) {
    using Bytes = std::basic_string<std::uint8_t>;
    const auto byte = [](std::int64_t v) { return static_cast<std::uint8_t>(v & 0xFF); };
    switch (address.kind) {
        case CellKind::Byte:
            if (value <= 255) return Bytes{byte(value)};
            entryAlert("Entry out of Range (0-255).");
            return std::nullopt;
        case CellKind::Word:
            if (value <= 65535) return Bytes{byte(value), byte(value >> 8)};
            entryAlert("Entry out of Range (0-65,535).");
            return std::nullopt;
        case CellKind::DoubleWord:
            break;
    }
    if (value > 655'359'999) {
        entryAlert("Entry out of Range (0-655,359,999).");
        return std::nullopt;
    }
    const std::int64_t low = value % doubleWordBase;
    const std::int64_t high = value / doubleWordBase;
    return Bytes{byte(low), byte(low >> 8), byte(high), byte(high >> 8)};
}

// A bit is written as its whole byte, read first and changed in that one bit.
std::optional<std::uint8_t> MemoryAccess::bitCellByte(const BoardAddress& address,
                                                      std::int64_t value, WriteOutcome& outcome) {
    if (value > 1) {
        entryAlert("Enter 0 or 1 Only.");
        outcome = WriteOutcome::Refused;
        return std::nullopt;
    }
    const auto current = read("B" + std::to_string(address.byteNumber));
    if (!current) {
        outcome = WriteOutcome::LinkFailed;
        return std::nullopt;
    }
    const std::int64_t mask = address.mask();
    return static_cast<std::uint8_t>(value == 1 ? (*current | mask) : (*current & ~mask));
}

MemoryAccess::WriteOutcome MemoryAccess::writeCell(std::string_view Add,
                                                   std::string_view DataValue) {
    const auto value = entryValue(DataValue);
    if (!value) return WriteOutcome::Refused;
    const auto address = parseBoardAddress(Add);
    if (!address) return WriteOutcome::Refused;
    Bytes bytes;
    if (address->bit) {
        WriteOutcome failure = WriteOutcome::Refused;
        const auto byte = bitCellByte(*address, *value, failure);
        if (!byte) return failure;
        bytes = {*byte};
    } else {
        const auto cell = cellBytes(*address, *value);
        if (!cell) return WriteOutcome::Refused;
        bytes = *cell;
    }
    if (m_exchange.plcMode() != writeModeId && !m_exchange.selectMode(writeModeId, writeModeByte)) {
        return WriteOutcome::LinkFailed;
    }
    m_exchange.noteAccess(CellAccess::Way::Write, Add, *address);
    return sendCellBytes(*address, bytes);
}

// The board echoes the address high byte, the low byte and the data byte.
MemoryAccess::WriteOutcome MemoryAccess::sendCellBytes(const BoardAddress& address,
                                                       const Bytes& bytes) {
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        const int cellByte = address.byteNumber + static_cast<int>(k);
        const std::uint8_t command[] = {highByte(cellByte), lowByte(cellByte), bytes[k]};
        for (std::size_t at = 0; at < std::size(command); ++at) {
            const int echo = m_exchange.exchange(command[at], true);
            if (echo == failed) return WriteOutcome::LinkFailed;
            if (echo != command[at]) {
                m_exchange.noteWrongEcho();
                completeCommand(command + at + 1, std::size(command) - at - 1);
                return WriteOutcome::Mismatch;
            }
        }
    }
    return WriteOutcome::Done;
}

// A wrong echo in the middle of a command leaves the board waiting for the rest of it: the
// retry's attention byte would be taken as data and set a cell the user never named to 255.
// The rest of the command goes out as intended, so the board is back at a command boundary
// having touched nothing but the named cell; the retry then writes the cell again.
void MemoryAccess::completeCommand(const std::uint8_t* rest, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (m_exchange.exchange(rest[i], true) == failed) return;
    }
}

}  // namespace varnox::link
