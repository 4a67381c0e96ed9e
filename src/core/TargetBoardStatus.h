#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "CodeTextFile.h"
#include "link/IdentityArea.h"
#include "link/Prompter.h"
#include "link/RSComm.h"

namespace varnox::core {

// The corrective action for the last fault's value.
std::string correctiveAction(int lastFault);

// The PC's date and time, in the parts the board's clock takes.
struct PcDateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The target board's service status: its fault and network error codes with their texts and
// corrective action, the program identity it holds, its network address(es) and clock. The
// window's refresh runs as steps, each one board access: a first pass reads the codes and the
// identity, then the setting rows are polled in turn until the link fails or the faults are
// reset. The command line reads the same cells at once.
class TargetBoardStatus {
public:
    // The six codes in the order a first pass reads them; the last fault is read twice, the
    // second time for its corrective action.
    enum Code { CurrentFault, LastFault, FaultSlot, CorrectiveFault, CurrentComm, LastComm };
    static constexpr int CodeCount = 6;

    // A setting the window shows in a row and the user may write: the network addresses,
    // then the clock's hour, minute, second, month, day and year.
    struct SettingRow {
        const char* cell;
        int minimum;
        int maximum;
    };
    static constexpr int RowCount = 8;
    static const std::array<SettingRow, RowCount> rows;

    // What one step did.
    struct Step {
        enum Kind {
            Idle,              // offline: nothing to read
            WentOffline,       // the first step offline: show that there is no link
            CodeRead,          // `index` is the code read (or given up for a failed link)
            CodeTextsLooked,   // the codes' texts, the slot and the corrective action are set
            IdentityByteRead,  // `index` is the identity byte read
            FirstPassDone,
            RowRead,  // `index` is the row polled; `value` what it holds, when the read worked
        };
        Kind kind = Idle;
        int index = 0;
        bool passBegan = false;  // this step began a first pass
        std::optional<long long> value;
    };

    TargetBoardStatus(link::RSComm& link, link::Prompter& prompter, const Places& places);

    // The board type of the program set on disk (its program file's first character).
    void setBoardType(int boardType) { m_boardType = boardType; }
    // The K7112 tells the CO-CPU slot of a fault; the K7116 and the T6310 have a real-time
    // clock; the T6310 has a second network address.
    bool hasFaultSlot() const;
    bool hasClock() const;
    bool hasSecondAddress() const;

    // ---- the refresh, one board access a step ----
    // The window opens: nothing is shown yet, online or offline.
    void restart();
    // ONLINE with a link that has failed, outside a first pass: the program must go OFFLINE
    // before the next step. A first pass under way runs to its end first, showing what a
    // failed link reads as.
    bool linkLost() const;
    Step step();

    // The code as text: upper-case hexadecimal of at least two digits, "42" when the link had
    // failed (the cable advice).
    const std::string& code(Code which) const { return m_codes[which]; }
    int codeValue(Code which) const;
    // The code's text from its file, empty when the file has none.
    const std::string& codeText(Code which) const { return m_codeTexts[which]; }
    // The CO-CPU slot as the board gives it.
    const std::string& faultSlot() const { return m_slot; }
    const std::string& correctiveText() const { return m_corrective; }
    // Some fault or error code is set and the link answered: the faults may be reset.
    bool resetAllowed() const { return m_resetAllowed; }
    // The identity bytes the present first pass has read so far.
    const link::IdentityArea& identity() const { return m_identity; }
    // The program name in the identity bytes read so far; the padding (0) is no part of it.
    std::string identityName() const;

    // ---- commands ----
    enum class ResetOutcome { Declined, Offline, LinkFailed, Reset };
    // Asks, then writes 0 to the comm error and fault codes, last comm error first; after a
    // reset the next step begins a new first pass.
    ResetOutcome resetFaults();
    // The row's setting to the board, while ONLINE and the link has not failed.
    void writeRow(int row, long long value);
    // The PC's time (or date) to the board's clock, ONLINE only; `now` is taken once, so the
    // three writes cannot straddle a change of minute or hour.
    void setTime(const PcDateTime& now);
    void setDate(const PcDateTime& now);

    // ---- the whole status at once (the command line) ----
    // The identity area; a byte whose read failed stays empty.
    link::IdentityArea readIdentity();
    // The code's cell as read; nothing when the read failed.
    std::optional<int> readCode(Code which);
    // The comm error code's text (the file's last entry for it), nothing when it has none.
    const std::string* commText(int value);
    // The fault code's description from the fault code file, as the board's fault is told.
    std::string faultDescription(int code);

private:
    Step firstPassStep();
    void beginFirstPass();
    void readPassCode(int index);
    void lookUpCodeTexts();
    void lookUpText(CodeTextFile& file, int index);
    void readIdentityByte(int j);
    Step pollStep();
    void writeUnlessFailed(const char* cell, long long value);
    bool linkFailed() const { return m_link.CommError; }

    link::RSComm& m_link;
    link::Prompter& m_prompter;
    CodeTextFile m_faultTexts;
    CodeTextFile m_commTexts;
    int m_boardType = 0;

    std::array<std::string, CodeCount> m_codes{};
    std::array<std::string, CodeCount> m_codeTexts{};
    std::string m_slot;
    std::string m_corrective;
    link::IdentityArea m_identity;
    bool m_resetAllowed = false;

    bool m_onlineBuilt = false;
    bool m_offlineShown = false;
    int m_passItem = 0;  // the next step of the first pass
    int m_pollRow = 0;   // the next row of the settings poll
};

}  // namespace varnox::core
