/*
 * Runs the background alarm poll. Each ONLINE tick steps round a six-address table, reads one
 * board cell and decodes its bits into alarm flags that are kept across ticks. It then composes
 * the system message and the status line from the flags that are active. Flags of addresses not
 * read in a tick keep their last values, so the message shows the latest read of each address. A
 * tick ends early, changing nothing, when the read breaks the link or when it lands on the offset
 * address without the PMT window. While OFFLINE nothing is read and the poll position stays where
 * it is.
 */
#include "AlarmPoll.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "BoardCells.h"

namespace varnox::core {
namespace {

constexpr const char* crlf = "\r\n";

constexpr int offsetHighFlag = 0;
constexpr int offsetLowFlag = 1;
constexpr int timingFailFlag = 2;
constexpr int calibrationErrorFlag = 3;
constexpr int excessiveRejectsFlag = 4;
constexpr int pmtMaintFlag = 5;
constexpr int firstPocketFlag = 6;
// Flags 6 to 17 are the twelve pockets: flag 6 + k stands for pocket k + 1.
constexpr int pocketCount = 12;
constexpr int calibratingFlag = 18;

// Flags shown while the PMT window is up, and while it is not.
constexpr int firstPmtFlag = offsetHighFlag;
constexpr int lastPmtFlag = offsetLowFlag;
constexpr int firstMachineFlag = timingFailFlag;
constexpr int lastMachineFlag = calibratingFlag;

const char* const alarmHeading = "***** SYSTEM ALARM *****";
const char* const warningHeading = "----- SYSTEM WARNING -----";

const char* const offlineMessage = "Set-up Program is Currently OFFLINE";
const char* const offlineStatus = "System Message:  Program is Currently OFFLINE";
const char* const commFaultStatus = "System Message:  Comm Fault with R6800";
const char* const normalMessage = "-- System Normal --\r\nSet-up Program is Currently ONLINE";
const char* const normalStatus = "System Message:  All Faults Normal";

// Only the calibrating flag is a warning; every other flag is shown under the alarm heading.
const char* heading(int flag) {
    return flag == calibratingFlag ? warningHeading : alarmHeading;
}

const char* statusLine(int flag) {
    switch (flag) {
        case offsetHighFlag:
            return "System Message:  R6230 MAINT ALARM - Offset Exceeded +250";
        case offsetLowFlag:
            return "System Message:  R6230 MAINT ALARM - Offset Exceeded -250";
        case calibratingFlag:
            return "System Message:  PMT Calibration in Progress";
        default:
            return "System Message:  Faults Active in PLC";
    }
}

bool bitSet(std::int64_t value, int bit) {
    // Bit 4 tests the 16s place, so a value of 48 sets both bit 4 and bit 5.
    return (value & (std::int64_t{1} << bit)) != 0;
}

// The reply as the 32-bit number the board's cells fit in; a read that failed reads 0.
std::int64_t replyValue(const link::BoardRead& reply) {
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    // Clamping keeps a reply wider than 32 bits from reaching the bit tests as it is: 2^40 reads
    // as 2147483647, whose bits 0 to 30 are all set.
    return std::clamp(reply.value.value_or(0), low, high);
}

}  // namespace

AlarmPoll::AlarmPoll() {
    InitAlarmTables();
}

void AlarmPoll::InitAlarmTables() {
    // The order matters: decode's cases 0 to 5 follow these positions.
    m_pollTable = {cells::pmtOffsetAlarms, cells::timingSignalFail, cells::pmtCalibrationError,
                   cells::machineAlarms,   cells::badPocketAlarms,  cells::pmtCalibrating};
    m_alarmText[offsetHighFlag] =
        std::string(" R6230 MAINT ALARM ") + crlf + "Offset Exceeded +250";
    m_alarmText[offsetLowFlag] = std::string(" R6230 MAINT ALARM ") + crlf + "Offset Exceeded -250";
    m_alarmText[timingFailFlag] = " Timing Signal Fail ";
    m_alarmText[calibrationErrorFlag] = " PMT Calibration Error ";
    m_alarmText[excessiveRejectsFlag] = " Excessive Rejects Alarm ";
    m_alarmText[pmtMaintFlag] = " PMT MAINT Alarm ";
    for (int pocket = 1; pocket <= pocketCount; ++pocket) {
        // Pocket 1 goes to flag 6 and pocket 12 to flag 17.
        m_alarmText[firstPocketFlag + pocket - 1] =
            std::string(" BAD POCKET ALARM ") + crlf + "Pocket No." + std::to_string(pocket);
    }
    m_alarmText[calibratingFlag] = " PMT Calibration In Progress ";
}

PollOutcome AlarmPoll::tick(link::RSComm& link, bool pmtWindowShown) {
    PollOutcome outcome;
    // An OFFLINE tick leaves the poll position and the flags untouched.
    if (!link.OnlineMode) {
        outcome.systemMessage = offlineMessage;
        outcome.statusLine = link.CommError ? commFaultStatus : offlineStatus;
        return outcome;
    }

    // Steps round the table; from 5 the index wraps to 0.
    m_pollIndex = m_pollIndex + 1 > PollCount - 1 ? 0 : m_pollIndex + 1;
    // With the PMT window up, every tick reads address 0, the offset alarms, and the other flags
    // keep their last values.
    if (pmtWindowShown) m_pollIndex = 0;

    // A link already known to be broken is not asked; its address decodes as 0.
    std::int64_t value = 0;
    if (!link.CommError) {
        const link::BoardRead reply = link.readCell(m_pollTable[m_pollIndex]);
        // A failed exchange ends the tick, so the screen keeps the message it had.
        if (reply.linkFailed) {
            outcome.ended = true;
            return outcome;
        }
        value = replyValue(reply);
    }

    if (!decode(value, pmtWindowShown, outcome)) {
        outcome.ended = true;
        return outcome;
    }
    compose(pmtWindowShown, outcome);
    return outcome;
}

// False when the tick ends without a new message: the offset alarms count only for the
// PMT window.
bool AlarmPoll::decode(std::int64_t value, bool pmtWindowShown, PollOutcome& outcome) {
    switch (m_pollIndex) {
        case 0:
            // Without the PMT window, address 0 comes round once every six ticks, and that tick
            // ends with no new message.
            if (!pmtWindowShown) return false;
            m_alarmActive[offsetHighFlag] = bitSet(value, 4);
            m_alarmActive[offsetLowFlag] = bitSet(value, 5);
            // Only this address sets the reset buttons; every other tick leaves alarmResetVisible
            // empty.
            outcome.alarmResetVisible =
                m_alarmActive[offsetHighFlag] || m_alarmActive[offsetLowFlag];
            break;
        case 1:
            // Any positive value counts as active; a negative one does not.
            m_alarmActive[timingFailFlag] = value > 0;
            break;
        case 2:
            m_alarmActive[calibrationErrorFlag] = value > 0;
            break;
        case 3:
            m_alarmActive[excessiveRejectsFlag] = bitSet(value, 4);
            m_alarmActive[pmtMaintFlag] = bitSet(value, 5);
            break;
        case 4:
            for (int k = 0; k < pocketCount; ++k) {
                // Bit k marks pocket k + 1: a value of 5 flags pockets 1 and 3.
                m_alarmActive[firstPocketFlag + k] = bitSet(value, k);
            }
            break;
        case 5:
            m_alarmActive[calibratingFlag] = value > 0;
            break;
    }
    return true;
}

void AlarmPoll::compose(bool pmtWindowShown, PollOutcome& outcome) const {
    // The PMT window shows only flags 0 and 1; otherwise flags 2 to 18 are shown.
    const int first = pmtWindowShown ? firstPmtFlag : firstMachineFlag;
    const int last = pmtWindowShown ? lastPmtFlag : lastMachineFlag;
    std::string message;
    const char* status = nullptr;
    for (int flag = first; flag <= last; ++flag) {
        if (!m_alarmActive[flag]) continue;
        // Each active flag adds its heading, its text and a blank line; " Timing Signal Fail ",
        // for example, comes under the alarm heading.
        message += std::string(heading(flag)) + crlf + m_alarmText[flag] + crlf + crlf;
        // The highest active flag's status line is the one shown.
        status = statusLine(flag);
    }
    // When no flag in the range is active, the normal message is shown, even if flags outside the
    // range are set.
    if (status == nullptr) {
        outcome.systemMessage = normalMessage;
        outcome.statusLine = normalStatus;
        return;
    }
    outcome.systemMessage = std::move(message);
    outcome.statusLine = status;
}

}  // namespace varnox::core
