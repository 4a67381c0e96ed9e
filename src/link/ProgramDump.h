#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ByteExchange.h"
#include "EventPump.h"
#include "FileAccess.h"
#include "HexRecords.h"
#include "IdentityArea.h"
#include "MemoryAccess.h"
#include "ProgramFiles.h"
#include "ProgramProgress.h"
#include "ProgramTransferStep.h"

namespace varnox::link {

// Dumps a user program into the board: the user confirms, the board's identity is cleared, the
// board gets the load request (and its configuration), program mode takes the HEX records,
// each answered with its sum, and the board is stamped with the program's identity. The whole HEX
// file is checked before the first byte goes to the board, records that overlap or fall outside
// the board type's program memory included. OnlineMode is held false from the
// confirmation on, so the screens and the poll leave the board alone while events run once per
// record.
class ProgramDump : public ProgramTransferStep {
public:
    ProgramDump(ByteExchange& link, MemoryAccess& memory, EventPump& events,
                ProgramTransferState& state, ProgramTransferObserver*& observer)
        : ProgramTransferStep(link, memory, events, state, observer, "Program Download") {}

    // True when the board holds the program and reads back its identity. Every outcome is
    // told in a box; the selection stays valid only where the dump may simply be repeated.
    bool run(ProgramSelection& selection);

private:
    bool confirmed(const ProgramSelection& selection, const IdentityArea& module);
    std::optional<std::vector<HexRecord>> loadImage(ProgramSelection& selection);
    void refuseImage(ProgramSelection& selection, const FileContent& file,
                     const std::optional<HexFault>& fault);
    static std::string misplacedRecordText(const ProgramSelection& selection,
                                           const HexFault& fault);
    void prepareBoard(const ProgramSelection& selection);
    void clearIdentity();
    void writeConfiguration(const ConfigurationCodes& codes);
    bool enterProgramMode();
    bool sendRecords(const std::vector<HexRecord>& records);
    bool sendRecord(const HexRecord& record);
    bool leaveProgramMode();
    bool stampIdentity(const ProgramSelection& selection);
    bool finish(bool identityStamped);
};

}  // namespace varnox::link
