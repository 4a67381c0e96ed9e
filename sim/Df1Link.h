#pragma once

#include <chrono>
#include <cstdint>

#include "Board.h"
#include "BoardControl.h"
#include "BoardObserver.h"
#include "link/Clock.h"

namespace varnox::sim {

// The K6816 DF1 serial board's cells as a live link to an Allen-Bradley PLC keeps them.
// While traffic flows the board runs one transaction each period, reading the PLC's command
// file and writing the machine's data by turns: the current transaction (W4016) and the
// transactions received (W4304) count up, the bytes received (B4026) count each reply's bytes,
// and the active command (B4014) shows the transaction's kind. Nothing runs on a timer:
// memory is brought up to the clock's present whenever the board is about to be looked at.
// A link layer error can be injected and cleared from outside.
class Df1Link final : public BoardObserver {
public:
    static constexpr link::Duration transactionPeriod = std::chrono::milliseconds(250);
    static constexpr std::uint32_t readReplyBytes = 26;
    static constexpr std::uint32_t writeReplyBytes = 6;

    // Attaches itself to the board as a companion for its life. Board and clock must outlive
    // it. Memory stays as it is: presetWorkingLink() sets the cells of a working link.
    Df1Link(Board& board, const link::Clock& clock);
    ~Df1Link() override;

    Df1Link(const Df1Link&) = delete;
    Df1Link& operator=(const Df1Link&) = delete;

    // The R6800's DF1 driver enabled (F152), the board configured (B4023 Success), the last
    // two messages done, no link layer error, and the settings: PLC-5, node 1, file 10.
    static void presetWorkingLink(BoardMemory& memory);

    // Transactions go while traffic flows (the machine runs).
    void setTraffic(bool flowing);
    bool trafficFlows() const { return m_flowing; }

    // The PLC answers with a link layer error: B4303 not 0, STS in B4018, EXT STS in B4019.
    void injectError(std::uint8_t sts, std::uint8_t extSts);
    void clearError();

    void catchUp() override;
    void written(std::uint16_t) override {}

private:
    void runTransactions(std::uint64_t count);

    Board& m_board;
    const link::Clock& m_clock;
    bool m_flowing = false;
    link::Duration m_caughtUp;
    // Time since the last transaction went, below one period.
    link::Duration m_sinceTransaction{};
    std::uint64_t m_transactions = 0;
};

// "df1-error STS [EXT]" and "df1-error clear": injects or clears a link layer error.
void addDf1Commands(BoardControl& control, Df1Link& link);

}  // namespace varnox::sim
