#pragma once

#include <cstdint>
#include <span>

#include "ByteExchange.h"
#include "MemoryAccess.h"

namespace varnox::link {

// The board's program mode: the firmware takes it (attention, then mode byte 3) only after
// a load request; it then takes program records (length, address high and low, the data)
// back to back and answers nothing until a record's last byte, then the sum of the record's
// bytes. Attention between two records leaves the mode and is answered 0x55.
class ProgramMode {
public:
    enum class Entry {
        Entered,
        Refused,     // the board did not acknowledge; it has been released
        LinkFailed,  // told already by the exchange
    };

    ProgramMode(ByteExchange& link, MemoryAccess& memory) : m_link(link), m_memory(memory) {}

    // The load request and a clear fault code, the board's pause, then attention; the
    // board's mode is in doubt afterwards. Each step only while the link has not failed.
    void requestLoad();
    Entry enter();
    // Sends the record in one write and waits up to 1 s for its sum; false when none came or
    // it was wrong. Sends nothing after a link failure.
    bool sendRecord(std::uint16_t address, std::span<const std::uint8_t> data);
    // Attention; true when the board acknowledged it.
    bool leave();

private:
    ByteExchange& m_link;
    MemoryAccess& m_memory;
};

}  // namespace varnox::link
