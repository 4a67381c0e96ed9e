#pragma once

#include <optional>
#include <string>
#include <vector>

#include "HexRecords.h"
#include "ProgramFiles.h"
#include "ProgramTransferStep.h"
#include "link/IdentityArea.h"

namespace varnox::core {

// How the dump's question before anything is sent is settled: the user answers it, or the
// answer Yes was given beforehand (the command line's --yes) and the question is only shown.
enum class DumpConfirmation { Ask, Given };

// Dumps a user program into the board: the user confirms, the board's identity is cleared, the
// board gets the load request (and its configuration), program mode takes the HEX records,
// each answered with its sum, and the board is stamped with the program's identity. The whole HEX
// file is checked before the first byte goes to the board, records that overlap or fall outside
// the board type's program memory included. OnlineMode is held false from the
// confirmation on, so the screens and the poll leave the board alone while events run once per
// record.
class ProgramDump : public ProgramTransferStep {
public:
    ProgramDump(link::HeldLink& held, Connection& connection, link::Prompter& prompter,
                link::EventPump& events, ProgramTransferState& state,
                ProgramTransferObserver* observer)
        : ProgramTransferStep(held, connection, prompter, events, state, observer,
                              "Program Download") {}

    // True when the board holds the program and reads back its identity. Every outcome is
    // told in a box; the selection stays valid only where the dump may simply be repeated.
    bool run(ProgramSelection& selection, DumpConfirmation confirmation);
    // The last run ended at the question: nothing was sent.
    bool declined() const { return m_declined; }
    // The last run wrote to the board (its identity, configuration or records).
    bool touchedBoard() const { return m_touchedBoard; }
    // The HEX records the board took with the right sum, of those the last run had to send.
    int recordsSent() const { return m_recordsSent; }
    int recordsTotal() const { return m_recordsTotal; }

private:
    bool confirmed(const ProgramSelection& selection, const link::IdentityArea& module,
                   DumpConfirmation confirmation);
    std::optional<std::vector<HexRecord>> loadImage(ProgramSelection& selection);
    void prepareBoard(const ProgramSelection& selection);
    void clearIdentity();
    void writeConfiguration(const ConfigurationCodes& codes);
    bool enterProgramMode();
    bool sendRecords(const std::vector<HexRecord>& records);
    bool sendRecord(const HexRecord& record);
    bool leaveProgramMode();
    bool stampIdentity(const ProgramSelection& selection);
    bool finish(bool identityStamped);

    bool m_declined = false;
    bool m_touchedBoard = false;
    int m_recordsSent = 0;
    int m_recordsTotal = 0;
};

}  // namespace varnox::core
