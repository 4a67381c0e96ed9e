/*
 * Keeps the DF1 board's cells moving as a live PLC link would, with no timer. The link registers
 * as a board companion, so catchUp() runs before the board is looked at. catchUp() turns the clock
 * time since the last call into whole transaction periods and runs them all at once in
 * runTransactions(). The counters use modular sums, so a batch lands where counting one by one
 * would have left them. Errors are written straight into the status cells, either directly or
 * through the commands that addDf1Commands registers.
 */
#include "Df1Link.h"

#include <string>

#include "CellAddress.h"
#include "TextNumber.h"

namespace varnox::sim {
namespace {

using link::BoardAddress;

const BoardAddress driverEnabled = cellAt("F152");
const BoardAddress configurationStatus = cellAt("B4023");
const BoardAddress transmitStatus = cellAt("B4021");
const BoardAddress previousTransmitStatus = cellAt("B4022");
const BoardAddress currentTransaction = cellAt("W4016");
const BoardAddress activeCommand = cellAt("B4014");
const BoardAddress bytesReceived = cellAt("B4026");
const BoardAddress replyBit = cellAt("B4302.6");
const BoardAddress linkLayerStatus = cellAt("B4303");
const BoardAddress sts = cellAt("B4018");
const BoardAddress extSts = cellAt("B4019");
const BoardAddress transactionsReceived = cellAt("W4304");
const BoardAddress plcType = cellAt("B4001.0");
const BoardAddress destinationNode = cellAt("B4050");
const BoardAddress destinationFile = cellAt("B4011");

constexpr std::uint32_t success = 2;  // configuration status
constexpr std::uint32_t done = 2;     // transmit status
constexpr std::uint32_t readCommand = 0;
constexpr std::uint32_t writeCommand = 1;
constexpr std::uint32_t reply = 1;
constexpr std::uint32_t linkLayerError = 1;

// Counters wrap to 0 past the largest value their cell holds.
void addCount(BoardMemory& memory, const BoardAddress& cell, std::uint64_t count) {
    // Adding count modulo wrap before the final modulo keeps the sum from overflowing, however
    // large the batch. For example, with a cell that holds up to 255, wrap is 256, and a cell at
    // 250 plus a count of 10 gives 260 % 256 = 4.
    const std::uint64_t wrap = static_cast<std::uint64_t>(BoardMemory::largest(cell)) + 1;
    memory.setCell(cell, static_cast<std::uint32_t>((memory.cell(cell) + count % wrap) % wrap));
}

// Transactions 0, 2, 4 ... read, the others write: how many of the first `count` read.
std::uint64_t readsAmongFirst(std::uint64_t count) {
    // For example, a count of 3 covers transactions 0, 1 and 2, of which 0 and 2 read: (3 + 1) / 2
    // = 2. A count of 0 gives 0.
    return (count + 1) / 2;
}

std::string injectError(Df1Link& link, BoardControl::Arguments codes) {
    // STS must be 1 to 255. EXT is optional and stays 0 when it is left out.
    const auto stsCode = parseWholeNumberIn(codes[0], 1, 255);
    if (!stsCode) return badValue("df1-error STS", codes[0]);
    std::int64_t extCode = 0;
    if (codes.size() > 1) {
        const auto parsed = parseWholeNumberIn(codes[1], 0, 255);
        if (!parsed) return badValue("df1-error EXT", codes[1]);
        extCode = *parsed;
    }
    link.injectError(static_cast<std::uint8_t>(*stsCode), static_cast<std::uint8_t>(extCode));
    return "ok";
}

}  // namespace

Df1Link::Df1Link(Board& board, const link::Clock& clock)
    : m_board(board), m_clock(clock), m_caughtUp(clock.now()) {
    m_board.addCompanion(this);
}

Df1Link::~Df1Link() {
    m_board.removeCompanion(this);
}

void Df1Link::presetWorkingLink(BoardMemory& memory) {
    memory.setCell(driverEnabled, 1);
    memory.setCell(configurationStatus, success);
    memory.setCell(transmitStatus, done);
    memory.setCell(previousTransmitStatus, done);
    memory.setCell(replyBit, reply);
    memory.setCell(linkLayerStatus, 0);
    memory.setCell(sts, 0);
    memory.setCell(extSts, 0);
    memory.setCell(plcType, 0);
    memory.setCell(destinationNode, 1);
    memory.setCell(destinationFile, 10);
}

void Df1Link::setTraffic(bool flowing) {
    // Transactions so far went at the old state.
    catchUp();
    m_flowing = flowing;
}

void Df1Link::injectError(std::uint8_t stsCode, std::uint8_t extStsCode) {
    BoardMemory& memory = m_board.memory();
    memory.setCell(sts, stsCode);
    memory.setCell(extSts, extStsCode);
    memory.setCell(linkLayerStatus, linkLayerError);
}

void Df1Link::clearError() {
    BoardMemory& memory = m_board.memory();
    memory.setCell(linkLayerStatus, 0);
    memory.setCell(sts, 0);
    memory.setCell(extSts, 0);
}

void Df1Link::catchUp() {
    const link::Duration now = m_clock.now();
    // A clock that has not moved, or reads earlier, changes nothing and never moves m_caughtUp
    // back.
    if (now <= m_caughtUp) return;
    const link::Duration elapsed = now - m_caughtUp;
    m_caughtUp = now;
    // Stopped time is dropped along with any part period. When traffic resumes, the first
    // transaction comes a full period later.
    if (!m_flowing) {
        m_sinceTransaction = {};
        return;
    }
    m_sinceTransaction += elapsed;
    // For example, a 100 ms carry plus 500 ms elapsed is 600 ms, which gives 2 transactions and
    // keeps 100 ms.
    const auto count = static_cast<std::uint64_t>(m_sinceTransaction / transactionPeriod);
    m_sinceTransaction %= transactionPeriod;
    if (count > 0) runTransactions(count);
}

void Df1Link::runTransactions(std::uint64_t count) {
    BoardMemory& memory = m_board.memory();
    // Reads are counted from the overall transaction numbers, so the read/write alternation
    // carries across batches. For example, after 3 transactions a batch of 2 runs transactions 3
    // and 4: readsAmongFirst(5) - readsAmongFirst(3) = 1 read. That adds 26 + 6 = 32 bytes.
    const std::uint64_t reads =
        readsAmongFirst(m_transactions + count) - readsAmongFirst(m_transactions);
    m_transactions += count;
    addCount(memory, currentTransaction, count);
    addCount(memory, transactionsReceived, count);
    addCount(memory, bytesReceived, reads * readReplyBytes + (count - reads) * writeReplyBytes);
    // count is at least 1 here, so m_transactions - 1 is the last transaction's number. An even
    // number means a read.
    const bool lastWasRead = (m_transactions - 1) % 2 == 0;
    memory.setCell(activeCommand, lastWasRead ? readCommand : writeCommand);
    // The old transmit status is copied before done is written over it.
    memory.setCell(previousTransmitStatus, memory.cell(transmitStatus));
    memory.setCell(transmitStatus, done);
    memory.setCell(replyBit, reply);
}

void addDf1Commands(BoardControl& control, Df1Link& link) {
    control.add(
        {.name = "df1-error",
         .arguments = "STS [EXT]",
         .help = "the PLC link reports a DF1 link layer error (B4303): STS code in B4018, "
                 "EXT STS (read with STS 0xF0) in B4019, e.g. 0x10 or 0xF0 0x1B",
         .fewestArguments = 1,
         .mostArguments = 2,
         .handler = [&link](BoardControl::Arguments codes) { return injectError(link, codes); }});
    control.add({.name = "df1-error clear",
                 .help = "the PLC link reports no error again",
                 .mostArguments = 0,
                 .handler = [&link](BoardControl::Arguments) {
                     link.clearError();
                     return std::string("ok");
                 }});
}

}  // namespace varnox::sim
