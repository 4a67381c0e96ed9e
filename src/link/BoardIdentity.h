#pragma once

#include <filesystem>
#include <string>

#include "ByteExchange.h"
#include "CodeTextFile.h"
#include "MemoryAccess.h"

namespace varnox::link {

// The board's own identity cells and the texts of its fault codes, on the link's memory
// access.
class BoardIdentity {
public:
    static constexpr const char* firmwareRevisionCell = "B8159";
    static constexpr const char* faultCodeCell = "B8176";
    // The firmware revision when there is no board to ask.
    static constexpr int noRevision = -1;

    BoardIdentity(ByteExchange& exchange, MemoryAccess& memory,
                  const std::filesystem::path& programFolder);

    // The firmware revision; noRevision offline, after a link failure (the port is then not
    // touched) or when the read fails.
    int firmwareRevision();
    // The current fault code, read whatever the mode says; 0 when the read fails.
    int faultCode();
    // "Fault Code (0AH): " and the fault file's text for the code.
    std::string faultDescription(int FltCode);

private:
    ByteExchange& m_exchange;
    MemoryAccess& m_memory;
    CodeTextFile m_faultTexts;
};

}  // namespace varnox::link
