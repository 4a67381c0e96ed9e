#pragma once

#include "ByteExchange.h"
#include "MemoryAccess.h"

namespace varnox::link {

// The board's own identity cells, on the link's memory access.
class BoardIdentity {
public:
    static constexpr const char* firmwareRevisionCell = "B8159";
    static constexpr const char* faultCodeCell = "B8176";
    // The firmware revision when there is no board to ask.
    static constexpr int noRevision = -1;

    BoardIdentity(ByteExchange& exchange, MemoryAccess& memory)
        : m_exchange(exchange), m_memory(memory) {}

    // The firmware revision; noRevision offline, after a link failure (the port is then not
    // touched) or when the read fails.
    int firmwareRevision();
    // The current fault code, read whatever the mode says; 0 when the read fails.
    int faultCode();

private:
    ByteExchange& m_exchange;
    MemoryAccess& m_memory;
};

}  // namespace varnox::link
