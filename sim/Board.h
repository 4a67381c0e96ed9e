#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "BoardFaults.h"
#include "BoardMemory.h"
#include "BoardObserver.h"
#include "Cable.h"
#include "Direction.h"
#include "ModeHandler.h"

namespace varnox::sim {

// The controller board as the PC sees it over the serial line: one byte in, the board's
// answer bytes out. Memory, cable and faults stay reachable so tests and a machine model can
// change them between bytes.
class Board {
public:
    static constexpr std::uint8_t attentionByte = 0xFF;
    static constexpr std::uint8_t acknowledge = 0x55;
    static constexpr std::uint8_t unknownMode = 0x00;
    static constexpr std::uint16_t progIdAddress = 595;
    static constexpr std::uint8_t progIdValue = 170;
    static constexpr std::uint16_t calIdAddress = 95;
    static constexpr std::uint8_t calIdValue = 85;

    using LogCallback = std::function<void(Direction, std::uint8_t)>;

    // Starts with memory read (1), memory write (2) and program mode (3) registered.
    Board();

    std::vector<std::uint8_t> receive(std::uint8_t byte);
    // As receive(), appending to `answers` so a caller can reuse one buffer for every byte.
    void receive(std::uint8_t byte, std::vector<std::uint8_t>& answers);

    // Replaces any mode already registered under `modeByte`.
    void registerMode(std::uint8_t modeByte, ModeFactory factory);
    // The board no longer knows the mode; if it is in that mode now, it drops it and waits
    // for attention, so nothing the mode's handler refers to is touched again.
    void unregisterMode(std::uint8_t modeByte);

    // A byte as the PC reads it: memory, except the cells wired to the cable ports.
    std::uint8_t readByte(std::uint16_t address) const;
    // A byte as the PC's memory read gets it: readByte(), through a noisy read fault.
    std::uint8_t answerRead(std::uint16_t address);
    // A byte as the PC writes it: stored (unless its cell is stuck), and the observer hears
    // of it at once.
    void writeByte(std::uint16_t address, std::uint8_t value);

    // At most one, not owned; nullptr detaches it.
    void setObserver(BoardObserver* observer) { m_observer = observer; }
    BoardObserver* observer() const { return m_observer; }
    // Models beside the observer (a DF1 link beside the machine), told the same; not owned.
    void addCompanion(BoardObserver* companion) { m_companions.push_back(companion); }
    void removeCompanion(BoardObserver* companion) { std::erase(m_companions, companion); }
    // Lets the observer and the companions bring memory up to the present; every byte in and
    // every control command does this first.
    void catchUp() {
        if (m_observer != nullptr) m_observer->catchUp();
        for (BoardObserver* companion : m_companions) companion->catchUp();
    }

    BoardMemory& memory() { return m_memory; }
    const BoardMemory& memory() const { return m_memory; }
    BoardFaults& faults() { return m_faults; }
    const BoardFaults& faults() const { return m_faults; }
    Cable cable() const { return m_cable; }
    void setCable(Cable cable) { m_cable = cable; }

    // The board switched off: it hears nothing and answers nothing until powerOn().
    void powerOff() { m_poweredOff = true; }
    // Switched on again: a fresh board waiting for attention, its memory and faults as
    // keepPowerOnState() took them (memory all zero, no faults, if it was never called).
    void powerOn();
    bool poweredOff() const { return m_poweredOff; }
    // What a power on brings back: memory and faults as they are now, the presets applied.
    void keepPowerOnState();

    std::uint64_t bytesReceived() const { return m_bytesReceived; }
    // Mode bytes taken after attention, known or not, counted from 1; while a mode's factory
    // runs this already counts its own select.
    std::uint64_t modeSelects() const { return m_modeSelects; }
    // Called for every byte in and every answer byte out; empty turns logging off.
    void setLog(LogCallback log) { m_log = std::move(log); }

private:
    enum class State { AwaitingAttention, AwaitingMode, InMode };

    bool isSilent() const;
    void act(std::uint8_t byte, std::vector<std::uint8_t>& answers);
    void attention(std::vector<std::uint8_t>& answers);
    void selectMode(std::uint8_t modeByte, std::vector<std::uint8_t>& answers);
    void corruptIfDue(std::vector<std::uint8_t>& answers, std::size_t first) const;
    void logAnswers(const std::vector<std::uint8_t>& answers, std::size_t first) const;

    BoardMemory m_memory;
    BoardFaults m_faults;
    bool m_poweredOff = false;
    std::unique_ptr<BoardMemory> m_powerOnMemory;
    BoardFaults m_powerOnFaults;
    Cable m_cable = Cable::Prog;
    std::array<ModeFactory, 256> m_modes;
    State m_state = State::AwaitingAttention;
    std::unique_ptr<ModeHandler> m_handler;
    std::uint8_t m_modeByte = 0;
    std::uint64_t m_bytesReceived = 0;
    std::uint64_t m_modeSelects = 0;
    std::uint64_t m_noisyReads = 0;
    LogCallback m_log;
    BoardObserver* m_observer = nullptr;
    std::vector<BoardObserver*> m_companions;
};

}  // namespace varnox::sim
