#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TrafficTransaction.h"

namespace varnox::core {

// Turns the link's bytes and events into decoded transactions, following the board as the PC
// drives it: attention (0xFF, answered 0x55) readies the board for a mode byte; the mode
// decides how the bytes after it group (a memory read is the address high byte, echoed, and
// the low byte, answered with the data; a limit-switch command is its bytes and the ready
// wait; a program record is its bytes and the board's sum). An access notice from the link
// names the cell the next byte accesses are for, so a word or double word read shows as one
// line with its parts and its value. Faults are lines of their own; bytes that fit nowhere
// are handed on raw, never dropped.
//
// Each transaction is handed to `completed` as soon as it is whole; nothing is kept beyond the
// one being decoded.
class TrafficDecoder final : public link::TraceSink {
public:
    using Completed = std::function<void(TrafficTransaction&&)>;

    explicit TrafficDecoder(Completed completed) : m_completed(std::move(completed)) {}

    void traced(link::Duration at, link::TraceDirection direction, std::uint8_t byte) override;
    void noted(link::Duration at, link::LinkEvent event) override;
    void accessing(link::Duration at, const link::CellAccess& access) override;
    // Hands on what is still open, as far as it got.
    void flush();

private:
    // What the board takes the next byte as.
    enum class Mode : std::uint8_t {
        None,
        AwaitingMode,
        MemoryRead,
        MemoryWrite,
        PlsValueRead,
        PlsValueWrite,
        PlsCommand,
        PlsUpload,
        PlsRecall,
        Program,
    };
    // The smallest pieces the bytes make.
    enum class Unit : std::uint8_t {
        Attention,
        ModeSelect,
        ByteRead,
        ByteWrite,
        PlsValueRead,
        PlsCommand,
        PlsReady,
        PlsUpload,
        PlsRecall,
        ProgramRecord,
        Raw,
    };
    // A cell the link named before its byte accesses.
    struct CellGroup {
        link::CellAccess::Way way = link::CellAccess::Way::Read;
        std::string text;
        link::BoardAddress address;
        std::vector<std::uint8_t> values;
        bool wrongEcho = false;
        TrafficTransaction transaction;
    };

    void sent(link::Duration at, std::uint8_t byte);
    void received(link::Duration at, std::uint8_t byte);
    bool atCommandBoundary() const;
    void begin(Unit unit, link::Duration at);
    void addByte(link::Duration at, link::TraceDirection direction, std::uint8_t byte);
    bool awaitsAnswer() const;
    void answered(std::uint8_t answer);
    void answeredAttention(std::uint8_t answer);
    void answeredModeSelect(std::uint8_t answer);
    void answeredByteRead(std::uint8_t answer);
    void answeredByteWrite(std::uint8_t answer);
    void answeredPlsCommand();
    void answeredPlsReady(std::uint8_t answer);
    void finishUnit(TrafficKind kind, std::string text);
    void finishByteAccess();
    void closeUnitCutShort();
    void flushCell();
    void emitCell(bool whole);
    void handOn(TrafficTransaction&& transaction);
    void emitDeferredWhenSettled();
    std::size_t plsCommandLength() const;

    Completed m_completed;
    Mode m_mode = Mode::None;
    std::uint8_t m_modeByte = 0;
    // A limit-switch change has all its bytes; the ready wait follows.
    bool m_commandIn = false;
    std::optional<Unit> m_unit;
    TrafficTransaction m_unitTransaction;
    std::vector<std::uint8_t> m_sent;
    std::vector<std::uint8_t> m_answers;
    bool m_wrongEcho = false;
    std::optional<CellGroup> m_cell;
    // Faults the link noticed in the middle of a unit or a cell, shown after it.
    std::vector<TrafficTransaction> m_deferred;
};

}  // namespace varnox::core
