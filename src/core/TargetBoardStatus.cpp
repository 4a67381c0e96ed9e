/*
 * Drives the target board's status window one board access per step() and serves the command
 * line's direct reads. A first pass runs six code reads, a text lookup, one read per identity byte
 * and then a finishing step. After that, the eight setting rows are polled round-robin. m_passItem
 * and m_pollRow carry the position between calls. Going offline or resetting the faults sends the
 * next online step back to a new first pass. Every board write first checks the link's CommError
 * flag, so a failure part-way skips the remaining writes.
 */
#include "TargetBoardStatus.h"

#include "BoardCells.h"
#include "link/ErrorText.h"

namespace varnox::core {
namespace {

using Status = TargetBoardStatus;

// Indexed by Code: LastFault and CorrectiveFault both name the last-fault cell, so the first pass
// reads it twice.
constexpr const char* codeCells[Status::CodeCount] = {
    cells::currentFault, cells::lastFault,        cells::faultSlot,
    cells::lastFault,    cells::currentCommError, cells::lastCommError};
// First-pass steps: the six codes, their texts, the identity bytes, the end.
constexpr int textsStep = Status::CodeCount;
constexpr int firstIdentStep = textsStep + 1;
// Step 6 looks up texts, steps 7 to finishStep − 1 read identity bytes, and step finishStep ends
// the pass, so a whole pass takes finishStep + 1 steps.
constexpr int finishStep = firstIdentStep + link::IdentityArea::size;
// What a failed link reads as: the cable advice.
constexpr const char* failedLinkCode = "42";

// Compared with m_boardType, the program file's first character: '2' has a fault slot, 'A' has a
// clock and a second address, and '6' has a clock.
constexpr int slotBoard = '2';
constexpr int t6310Board = 'A';
constexpr int k7116Board = '6';

}  // namespace

// Row indices used by pollStep and writeRow; each row's minimum and maximum bound what the user
// may write, such as 0 to 23 for the hour.
const std::array<Status::SettingRow, Status::RowCount> Status::rows = {{
    {cells::networkAddress1, 1, 32},
    {cells::networkAddress2, 1, 32},
    {cells::clockHour, 0, 23},
    {cells::clockMinute, 0, 59},
    {cells::clockSecond, 0, 59},
    {cells::clockMonth, 1, 12},
    {cells::clockDay, 1, 31},
    {cells::clockYear, 0, 99},
}};

// The tests run in order: 1 to 63 first, then the single codes 0x42, 0x45, 0x5C and 0x5D. Any
// other value from 1 to 122 gets the generic advice, and 0, negatives or anything above 122 get
// "None". A failed link's "42", read as hexadecimal, is 0x42 and so gets the cable advice.
std::string correctiveAction(int lastFault) {
    const std::string q = "\"";
    if (lastFault >= 1 && lastFault <= 63) {
        return "Replace CO-CPU board at " + q + "CO-CPU Slot" + q + " and try again.  " +
               "If fault persists, peplace K7112 processor board and try again.  " +
               "If fault persists, verify proper use of " + q + "xcall05/06/12" + q +
               " in user program.";
    }
    if (lastFault == 0x42) {
        return "Verify connection of cable between computer " + q + "COM" + q +
               " port and target board " + q + "PROG PORT" + q + ".  Verify " +
               "cable wiring and connectors.  If fault persists, replace target board and/or " +
               "try a different computer.";
    }
    if (lastFault == 0x45) {
        return "User program executed an xcall09() system fault function call.  See User "
               "program for details on source of fault and corrective action.";
    }
    if (lastFault == 0x5C || lastFault == 0x5D) {
        return "Program is invalid.  Re-dump program to target board.  If fault persists, "
               "verify cable connections between computer and target board.  If fault "
               "persists, replace target board.";
    }
    if (lastFault <= 0 || lastFault > 122) return "None";
    return "Reset fault and try again.  If fault persists, replace target board and try "
           "again.  See Tavrin Manual for more details.";
}

// The link and prompter are held by reference and must outlive this object; the two text files are
// located through `places`.
Status::TargetBoardStatus(link::RSComm& link, link::Prompter& prompter, const Places& places)
    : m_link(link),
      m_prompter(prompter),
      m_faultTexts(places, faultCodesFileName),
      m_commTexts(places, commCodesFileName) {}

bool Status::hasFaultSlot() const {
    return m_boardType == slotBoard;
}

bool Status::hasClock() const {
    return m_boardType == k7116Board || m_boardType == t6310Board;
}

bool Status::hasSecondAddress() const {
    return m_boardType == t6310Board;
}

int Status::codeValue(Code which) const {
    // Codes are stored as hexadecimal text, so "5C" gives 92.
    return std::stoi(m_codes[which], nullptr, 16);
}

std::string Status::identityName() const {
    std::string name;
    // Zero bytes and bytes never read are skipped wherever they fall, not only at the end.
    for (int i = 0; i < link::IdentityArea::identLength; ++i) {
        const auto& byte = m_identity.bytes[i];
        if (byte && *byte != 0) name += static_cast<char>(*byte);
    }
    return name;
}

// ---- the refresh -------------------------------------------------------------------------------

void Status::restart() {
    // With both flags clear, the next step either reports WentOffline or begins a first pass at
    // item 0.
    m_onlineBuilt = m_offlineShown = false;
    m_passItem = 0;
}

bool Status::linkLost() const {
    // Mid-pass means after a pass's first step has run and before it is done; the pass then keeps
    // going, reading as a failed link.
    const bool midFirstPass = !m_onlineBuilt && m_passItem > 0;
    return m_link.OnlineMode && linkFailed() && !midFirstPass;
}

Status::Step Status::step() {
    // The first offline step clears the reset permission and returns WentOffline, and later ones
    // are Idle. Dropping m_onlineBuilt and m_passItem makes the next online step start a fresh
    // first pass.
    if (!m_link.OnlineMode) {
        const bool first = !m_offlineShown;
        m_offlineShown = true;
        if (first) m_resetAllowed = false;
        m_onlineBuilt = false;
        m_passItem = 0;
        return Step{first ? Step::WentOffline : Step::Idle, 0, false, std::nullopt};
    }
    // Cleared so that a later loss of the link mode is again reported as WentOffline.
    m_offlineShown = false;
    return m_onlineBuilt ? pollStep() : firstPassStep();
}

Status::Step Status::firstPassStep() {
    Step done;
    if (m_passItem == 0) {
        beginFirstPass();
        done.passBegan = true;
    }
    done.index = m_passItem;
    if (m_passItem < textsStep) {
        done.kind = Step::CodeRead;
        readPassCode(m_passItem);
    } else if (m_passItem == textsStep) {
        done.kind = Step::CodeTextsLooked;
        lookUpCodeTexts();
    } else if (m_passItem < finishStep) {
        done.kind = Step::IdentityByteRead;
        // The reported index counts identity bytes from 0, not pass items.
        done.index = m_passItem - firstIdentStep;
        readIdentityByte(done.index);
    } else {
        // The finishing step does not advance m_passItem; it hands over to polling from row 0.
        m_onlineBuilt = true;
        m_passItem = 0;
        m_pollRow = 0;
        return Step{Step::FirstPassDone, 0, false, std::nullopt};
    }
    ++m_passItem;
    return done;
}

void Status::beginFirstPass() {
    m_resetAllowed = false;
    m_identity = {};
}

void Status::readPassCode(int index) {
    // Starts as "42" and keeps that value when the link had already failed or fails on this read.
    std::string code = failedLinkCode;
    if (!linkFailed()) {
        // A read refused without a link failure shows as 0.
        const link::BoardRead read = m_link.readCell(codeCells[index]);
        if (!read.linkFailed) code = hexCode(int(read.value.value_or(0)));
    }
    m_codes[index] = code;
    const int value = std::stoi(code, nullptr, 16);
    // Any nonzero code other than the slot allows a reset, but only while the link answers, so a
    // failed link's "42" never does.
    if (index != FaultSlot && !linkFailed() && value != 0) m_resetAllowed = true;
    // A decimal rendering of the slot, which lookUpCodeTexts may replace with the board's own
    // text.
    if (index == FaultSlot) m_slot = std::to_string(value);
}

void Status::lookUpCodeTexts() {
    lookUpText(m_faultTexts, CurrentFault);
    lookUpText(m_faultTexts, LastFault);
    // Only slot boards reread it, and the text replaces the decimal one only when a value comes
    // back.
    if (hasFaultSlot() && !linkFailed()) {
        const link::BoardRead slot = m_link.readCell(codeCells[FaultSlot]);
        if (slot.value) m_slot = slot.text();
    }
    // Uses the second read of the last fault, which is kept for this purpose.
    m_corrective = correctiveAction(codeValue(CorrectiveFault));
    lookUpText(m_commTexts, CurrentComm);
    lookUpText(m_commTexts, LastComm);
}

// The code's text from its file; a code the file does not explain (or a missing file)
// gets no text, never an earlier code's. A damaged file is told once for each version of
// it; the codes before the damage keep their texts.
void Status::lookUpText(CodeTextFile& file, int index) {
    const CodeTable* table = file.table();
    const std::string* text = table != nullptr ? table->last(m_codes[index]) : nullptr;
    m_codeTexts[index] = text != nullptr ? *text : std::string();
    if (const auto damage = file.damageToReport()) {
        m_prompter.ask({link::errorNumberText(damage->number, damage->description),
                        "TargetBoard FirstPass", link::Icon::Information, link::Buttons::Ok});
    }
}

// A read that fails without a link failure shows as 0, as the window always showed it.
void Status::readIdentityByte(int j) {
    // A skipped byte keeps the empty value beginFirstPass gave it.
    if (linkFailed()) return;
    const link::BoardRead read = m_link.readCell(cells::identityByte(j));
    if (read.linkFailed) return;
    m_identity.bytes[j] = static_cast<std::uint8_t>(read.value.value_or(0));
}

Status::Step Status::pollStep() {
    // The row is chosen before m_pollRow advances, which wraps from 7 back to 0.
    Step done{Step::RowRead, m_pollRow, false, std::nullopt};
    m_pollRow = (m_pollRow + 1) % RowCount;
    const link::BoardRead read = m_link.readCell(rows[done.index].cell);
    if (read.linkFailed) {
        // After a link failure, polling restarts from row 0 and this step carries no value.
        m_pollRow = 0;
        return done;
    }
    if (read.value) done.value = *read.value;
    return done;
}

// ---- commands ----------------------------------------------------------------------------------

void Status::writeUnlessFailed(const char* cell, long long value) {
    // Checked before each write, so once the link fails the rest of a write sequence is skipped.
    if (!linkFailed()) m_link.RSWrite(cell, std::to_string(value));
}

Status::ResetOutcome Status::resetFaults() {
    const link::Answer answer = m_prompter.ask(
        {"Target Board will be reinitialized.\r\n\r\nDo you wish to continue?",
         "WARNING - Fault Code Reset!", link::Icon::Critical, link::Buttons::YesNoCancel});
    // No and Cancel both decline, leaving the reset permission as it was.
    if (answer != link::Answer::Yes) return ResetOutcome::Declined;
    // Cleared before the offline check, so an offline attempt also withdraws the permission.
    m_resetAllowed = false;
    if (!m_link.OnlineMode) return ResetOutcome::Offline;
    for (const char* cell :
         {cells::lastCommError, cells::currentCommError, cells::lastFault, cells::currentFault}) {
        writeUnlessFailed(cell, 0);
    }
    // The link state after all four writes decides between LinkFailed and Reset.
    if (linkFailed()) return ResetOutcome::LinkFailed;
    // The next steps read the new codes.
    m_onlineBuilt = false;
    m_passItem = 0;
    return ResetOutcome::Reset;
}

void Status::writeRow(int row, long long value) {
    if (!m_link.OnlineMode || linkFailed()) return;
    // The value goes out as decimal text exactly as given; keeping it within the row's minimum and
    // maximum is up to the caller.
    m_link.RSWrite(rows[row].cell, std::to_string(value));
}

void Status::setTime(const PcDateTime& now) {
    if (!m_link.OnlineMode) return;
    writeUnlessFailed(cells::clockHour, now.hour);
    writeUnlessFailed(cells::clockMinute, now.minute);
    writeUnlessFailed(cells::clockSecond, now.second);
}

void Status::setDate(const PcDateTime& now) {
    if (!m_link.OnlineMode) return;
    writeUnlessFailed(cells::clockMonth, now.month);
    writeUnlessFailed(cells::clockDay, now.day);
    // Keeps the year's last two digits, matching the year row's range of 0 to 99.
    writeUnlessFailed(cells::clockYear, now.year % 100);
}

// ---- the whole status at once ------------------------------------------------------------------

link::IdentityArea Status::readIdentity() {
    return m_link.ReadIdentityArea();
}

std::optional<int> Status::readCode(Code which) {
    // Unlike the first pass, this does not check the link's failed flag first, and a missing value
    // gives nothing rather than 0.
    const link::BoardRead read = m_link.readCell(codeCells[which]);
    if (!read.value) return std::nullopt;
    return int(*read.value);
}

std::string Status::faultDescription(int code) {
    return FaultDescription(m_faultTexts, m_prompter, code);
}

const std::string* Status::commText(int value) {
    const CodeTable* table = m_commTexts.table();
    // hexCode gives the same text form the first pass stores, so the keys match the table's.
    return table != nullptr ? table->last(hexCode(value)) : nullptr;
}

}  // namespace varnox::core
