/*
 * Drives the limit switch board over a ByteExchange. Each operation selects a mode byte, exchanges
 * bytes the board must acknowledge, and forgets the mode when done; commands that change the board
 * also wait until it reports ready. The exchange's CommError flag is shared state: once it is set
 * most steps stop, and waitReady sets it when the user cancels. Values are checked before anything
 * is sent, with refusals shown through the exchange's prompter. The state and position of the last
 * recall are kept in members.
 */
#include "LimitSwitch.h"

#include <algorithm>
#include <span>

namespace varnox::link {
namespace {

using std::chrono::seconds;

constexpr int failed = ByteExchange::ExchangeFailed;
constexpr int acknowledge = ByteExchange::BoardAcknowledge;

constexpr int writeScaleFactorMode = 26;
constexpr int writeOffsetMode = 42;
constexpr int setpointMode = 27;
constexpr int pulseTrainMode = 43;
constexpr int configUploadMode = 12;
constexpr int recallMode = 9;
// One mode byte for each six-value block of the configuration, sent in this order.
constexpr int configBlockModes[] = {59, 75, 91, 107};

constexpr int readyQuery = 0x38;
constexpr int readyAnswer = 0x00;
// The first prompt comes after 3 s without a ready answer; after each Retry the next one comes 2 s
// later.
constexpr Duration firstReadyDeadline = seconds(3);
constexpr Duration laterReadyDeadline = seconds(2);
// A recalled position's high byte above this is no position of the resolver.
constexpr int highestPositionHighByte = 16;

const char* const crlf = "\r\n";
const std::string singleSetpointTitle = "PLS Single Setpoint";
const std::string pulseTrainTitle = "PLS Pulse Train";
const std::string offsetTitle = "Set PLS Offset";
const std::string channelTitle = "PLS Channel";
const std::string configTitle = "PLS Configuration";
const std::string notProgrammed = "Channel can not be programmed.";
const std::string pulseNotProgrammed = "PLS Channel will not be Programmed.";

bool isByte(int value) {
    return value >= 0 && value <= 255;
}
bool isWord(int value) {
    return value >= 0 && value <= 65535;
}

}  // namespace

// ---- the shared handshakes ------------------------------------------------------------

bool LimitSwitch::select(int modeByte) {
    // Every handshake forgets the mode before selecting and again after use or failure, so each
    // operation selects its mode afresh.
    m_exchange.forgetMode();
    if (!m_exchange.selectMode(modeByte, modeByte) || m_exchange.CommError) {
        m_exchange.forgetMode();
        return false;
    }
    return true;
}

bool LimitSwitch::sendAcknowledged(int value) {
    // Succeeds only when the board's reply is the acknowledge byte and the link has not failed.
    return m_exchange.exchange(value, true) == acknowledge && !m_exchange.CommError;
}

// The board answers the ready query with 0x55, then 0x55 while busy or 0x00 once ready.
bool LimitSwitch::waitReady() {
    Duration deadline = m_exchange.clock().now() + firstReadyDeadline;
    for (;;) {
        // A link already given up on (the no-reply box cancelled) raises no second box.
        if (m_exchange.CommError) return false;
        if (m_exchange.clock().now() > deadline) {
            const Answer answer = m_exchange.prompter().ask(
                {"Cannot Determine PLS READY Mode Within Target Board.",
                 "WARNING - Communication Error!", Icon::Critical, Buttons::RetryCancel});
            if (answer == Answer::Cancel) {
                m_exchange.CommError = true;
                return false;
            }
            deadline = m_exchange.clock().now() + laterReadyDeadline;
        }
        // A query the board does not acknowledge, or a busy answer, repeats the query until the
        // board is ready, the deadline prompt appears or the user cancels.
        if (m_exchange.exchange(readyQuery, true) != acknowledge) continue;
        if (boardReady()) return true;
    }
}

// The second half of the ready query: true once the board says it is ready.
bool LimitSwitch::boardReady() {
    if (m_exchange.exchange(acknowledge, true) != readyAnswer) return false;
    m_exchange.exchange(acknowledge, true);  // closes the query; the answer does not matter
    return true;
}

std::optional<int> LimitSwitch::readWord(int modeByte) {
    if (!select(modeByte)) return std::nullopt;
    // The low byte comes first, then the high one, which is not requested once the low one failed.
    // Low 52 and high 18 give 18 * 256 + 52 = 4660.
    const int low = m_exchange.exchange(acknowledge, true);
    const int high =
        low == failed || m_exchange.CommError ? failed : m_exchange.exchange(acknowledge, true);
    m_exchange.forgetMode();
    if (high == failed || m_exchange.CommError) return std::nullopt;
    return high * 256 + low;
}

bool LimitSwitch::writeWord(int modeByte, int value) {
    // Example: 1000 goes out as 232, then 3.
    const int bytes[] = {value % 256, value / 256};
    return sendChanging(modeByte, bytes);
}

bool LimitSwitch::sendCommand(int modeByte, const Command& bytes) {
    return sendChanging(modeByte, bytes);
}

// A command that changes the switch: its bytes, each acknowledged, then the ready wait.
bool LimitSwitch::sendChanging(int modeByte, std::span<const int> bytes) {
    if (!select(modeByte)) return false;
    bool done = true;
    // Stops at the first unacknowledged byte. Unless the link failed, the remaining bytes still go
    // out, but the command still counts as failed and no ready wait follows.
    for (std::size_t i = 0; done && i < bytes.size(); ++i) {
        done = sendAcknowledged(bytes[i]);
        if (!done && !m_exchange.CommError) completeCommand(bytes.subspan(i + 1));
    }
    if (done) done = waitReady();
    m_exchange.forgetMode();
    return done;
}

// A wrong answer in the middle of a command leaves the board waiting for the rest of it:
// the next command's attention byte would be taken as data (a channel or setpoint of 255).
// The rest goes out as intended, so the board is back at a command boundary.
void LimitSwitch::completeCommand(std::span<const int> rest) {
    for (const int value : rest) {
        // Answers are ignored, except that a failed exchange ends the rest.
        if (m_exchange.exchange(value, true) == failed) return;
    }
}

void LimitSwitch::warn(const std::string& text, const std::string& title, Icon icon) {
    m_exchange.prompter().ask({text, title, icon, Buttons::Ok});
}

// The board's scale factor, read afresh; nothing when the read fails or the board reports
// one no division can be made of (the user is told and nothing is programmed).
std::optional<int> LimitSwitch::validScaleFactor(const std::string& title,
                                                 const std::string& consequence) {
    const int scale = read(Value::ScaleFactor);
    if (scale == ReadFailed || m_exchange.CommError) return std::nullopt;
    // A scale factor of 0 or less is refused here; pulseTrain later takes a remainder by it.
    if (scale > 0) return scale;
    warn("Scale Factor of " + std::to_string(scale) + " read from the PLS is not valid." + crlf +
             crlf + consequence,
         title);
    return std::nullopt;
}

bool LimitSwitch::channelExists(int channel, const std::string& title) {
    if (channel >= 0 && channel < ChannelCount) return true;
    warn("PLS Channel " + std::to_string(channel) + " does not exist (0-7)." + crlf + crlf +
             "The PLS will not be Programmed.",
         title);
    return false;
}

// ---- values and configuration ---------------------------------------------------------

int LimitSwitch::read(Value value) {
    // The Value enumerator is itself the mode byte; any failure reads as ReadFailed.
    return readWord(static_cast<int>(value)).value_or(ReadFailed);
}

LimitSwitch::ConfigUpload LimitSwitch::configUpload() {
    bool uploaded = select(configUploadMode);
    for (int index = 0; uploaded && index < ConfigUploadSize; ++index) {
        const int answer = m_exchange.exchange(acknowledge, true);
        uploaded = !m_exchange.CommError;
        // Each value is stored as it arrives. After a failure, the entries read so far are new and
        // the rest keep their earlier values; m_config is returned either way.
        if (uploaded) m_config[index] = answer;
    }
    m_exchange.forgetMode();
    if (!uploaded) {
        warn("Not able to Upload Configuration from PLS.", "PLS Upload");
    }
    return m_config;
}

// Every value is checked before the first block goes out, so a bad one never leaves the
// board half configured.
bool LimitSwitch::configDownload(const ConfigDownload& config, int scaleFactor) {
    const auto bad = std::find_if_not(config.begin(), config.end(), isByte);
    if (bad != config.end()) {
        warn("PLS Configuration value " + std::to_string(*bad) + " is out of range (0-255)." +
                 crlf + crlf + "The PLS Configuration will not be Programmed.",
             configTitle);
        return false;
    }
    if (scaleFactor <= 0 || !isWord(scaleFactor)) {
        warn("Scale Factor " + std::to_string(scaleFactor) + " is out of range (1-65535)." + crlf +
                 crlf + "The PLS Configuration will not be Programmed.",
             configTitle);
        return false;
    }
    // Blocks go out one at a time: values 0-5 with mode 59, 6-11 with 75, and so on. A failing
    // block stops the download with the earlier blocks already sent, and the scale factor is
    // written last.
    for (int block = 0; block < 4; ++block) {
        Command bytes{};
        std::copy_n(config.begin() + 6 * block, 6, bytes.begin());
        if (!sendCommand(configBlockModes[block], bytes)) return false;
    }
    return writeWord(writeScaleFactorMode, scaleFactor);
}

bool LimitSwitch::setOffset(int position) {
    int values[3] = {ReadFailed, ReadFailed, ReadFailed};
    const Value order[3] = {Value::Offset, Value::Position, Value::ScaleFactor};
    // Reads stop once the link fails, leaving the remaining values at ReadFailed.
    for (int i = 0; i < 3 && !m_exchange.CommError; ++i) values[i] = read(order[i]);
    const auto [offset, current, scale] = values;
    if (m_exchange.CommError || scale == ReadFailed || offset == ReadFailed ||
        current == ReadFailed) {
        return false;
    }
    const std::string consequence = "PLS Offset will not be Programmed.";
    if (scale <= 0) {
        warn("Scale Factor of " + std::to_string(scale) + " read from the PLS is not valid." +
                 crlf + crlf + consequence,
             offsetTitle);
        return false;
    }
    // A position equal to the scale factor is accepted.
    if (scale < position || position < 0) {
        const std::string reason =
            position < 0 ? "Desired Position cannot be less than 0."
                         : "Desired Position cannot be greater than Scale Factor of " +
                               std::to_string(scale) + ".";
        warn(reason + crlf + crlf + consequence, offsetTitle);
        return false;
    }
    // Adding scale keeps the result non-negative. Scale 3600, offset 100, current 500 and position
    // 200 give (3600 + 600 - 200) % 3600 = 400; offset 0, current 50 and position 300 give 3350.
    const int newOffset = (scale + (offset + current) % scale - position) % scale;
    return writeWord(writeOffsetMode, newOffset);
}

bool LimitSwitch::writeOffset(int offset) {
    // Only the word range is checked here, not the scale factor.
    return isWord(offset) && writeWord(writeOffsetMode, offset);
}

// ---- channels -------------------------------------------------------------------------

bool LimitSwitch::singleSetpoint(int channel, int onSetpoint, int offSetpoint, bool clearFirst) {
    if (!channelExists(channel, singleSetpointTitle)) return false;
    for (const int setpoint : {onSetpoint, offSetpoint}) {
        if (isWord(setpoint)) continue;
        warn("Setpoint setting " + std::to_string(setpoint) + " is out of range (0-65535)." + crlf +
                 crlf + notProgrammed,
             singleSetpointTitle);
        return false;
    }
    const auto scale = validScaleFactor(singleSetpointTitle, notProgrammed);
    if (!scale) return false;
    // Setpoints run from 0 to one below the scale factor: with 360, a setpoint of 359 is accepted
    // and 360 refused. When both are too large, the on setpoint is the one named.
    const int highest = *scale - 1;
    if (onSetpoint > highest || offSetpoint > highest) {
        const int named = onSetpoint > highest ? onSetpoint : offSetpoint;
        warn("Setpoint setting " + std::to_string(named) + " is greater than scale factor." + crlf +
                 crlf + notProgrammed,
             singleSetpointTitle);
        return false;
    }
    // clearFirst first sends the all-zero setpoint command for the channel.
    if (clearFirst && (!clearChannel(channel) || m_exchange.CommError)) return false;
    // Bytes: channel, on low, on high, off low, off high, then 1; clearChannel uses the same mode
    // with zeros and a final 0.
    return sendCommand(setpointMode, {channel, onSetpoint % 256, onSetpoint / 256,
                                      offSetpoint % 256, offSetpoint / 256, 1});
}

bool LimitSwitch::pulseTrain(int channel, int onDivisions, int offDivisions, int startDivision) {
    if (!channelExists(channel, pulseTrainTitle)) return false;
    if (!isWord(startDivision)) {
        warn("Start Position " + std::to_string(startDivision) + " is out of range (0-65535)." +
                 crlf + crlf + pulseNotProgrammed,
             pulseTrainTitle);
        return false;
    }
    const std::string notAboveZero = "ON Division and OFF Division Must be Greater Than 0.";
    // A negative division makes no pattern on any scale factor, so the board is not asked
    // for one (divisions of 0 are judged after the scale factor read, with the other rules).
    if (onDivisions < 0 || offDivisions < 0) {
        warn(notAboveZero + crlf + crlf + pulseNotProgrammed, pulseTrainTitle);
        return false;
    }
    const auto scale = validScaleFactor(pulseTrainTitle, pulseNotProgrammed);
    if (!scale) return false;
    std::string refusal;
    Icon icon = Icon::Warning;
    // The rules are checked in this order and the first broken one is shown. With scale 360, on 10
    // and off 20 pass because 30 divides 360, while on 7 and off 20 fail because 27 does not.
    if (onDivisions == 0 || offDivisions == 0) {
        refusal = notAboveZero;
    } else if (*scale % (onDivisions + offDivisions) != 0) {
        refusal = std::string("ON Division Plus OFF Division") + crlf + "Must be a Multiple of " +
                  std::to_string(*scale) + ".";
    } else if (onDivisions >= 256 || offDivisions >= 256) {
        refusal = "ON Division or OFF Division Must be Less Than 255.";
    } else if (startDivision > *scale - 1) {
        refusal = "Start Position Must Not Be Greater Than " + std::to_string(*scale - 1) + ".";
    } else if (sendCommand(pulseTrainMode, {channel, startDivision % 256, startDivision / 256,
                                            onDivisions, offDivisions, 0})) {
        // Success also needs the link intact; a failed send falls through to an information box.
        return !m_exchange.CommError;
    } else {
        refusal = "Error Encountered while Programming Pulse Train.";
        icon = Icon::Information;
    }
    warn(refusal + crlf + crlf + pulseNotProgrammed, pulseTrainTitle, icon);
    return false;
}

bool LimitSwitch::clearChannel(int channel) {
    if (!channelExists(channel, channelTitle)) return false;
    return sendCommand(setpointMode, {channel, 0, 0, 0, 0, 0});
}

// The board steps through a channel's setpoints on successive recalls.
bool LimitSwitch::recallChannel(int channel) {
    if (!channelExists(channel, channelTitle)) return false;
    if (!select(recallMode)) return false;
    bool recalled = false;
    if (!m_exchange.CommError) {
        // The board must acknowledge the channel byte and then sends three bytes: state, position
        // low, position high. An unacknowledged channel returns false and leaves the last recall's
        // values as they were.
        if (m_exchange.exchange(channel, true) != acknowledge) {
            m_exchange.forgetMode();
            return false;
        }
        int answers[3] = {};
        for (int& answer : answers) {
            answer = m_exchange.exchange(acknowledge, true);
            if (!m_exchange.CommError) continue;
            // A link failure partway through the answers resets state and position to 0.
            m_recallState = 0;
            m_recallPosition = 0;
            m_exchange.forgetMode();
            return false;
        }
        m_recallState = answers[0];
        // High byte 14 with low byte 16 gives 3600; the largest accepted position is 16 * 256 +
        // 255 = 4351.
        recalled = answers[2] <= highestPositionHighByte;
        if (recalled) m_recallPosition = answers[2] * 256 + answers[1];
    }
    m_exchange.forgetMode();
    if (recalled) return true;
    // A high byte above the limit sets state 2 and position 0, discarding the position from any
    // earlier recall.
    m_recallState = 2;
    m_recallPosition = 0;
    return false;
}

}  // namespace varnox::link
