/*
 * Simulates a programmable limit switch on the board. It has a resolver whose angle follows from
 * the clock and the speed, channels that hold setpoint pairs or a pulse train, and configuration
 * bytes. The constructor registers a factory for each of its mode bytes with the board, and the
 * destructor unregisters the same ones. Each factory builds a mode object that calls back into
 * this switch. PC commands pass through the same checks as the set methods used from outside, and
 * each one is noted as done or refused in the event list and in the optional log.
 */
#include "LimitSwitch.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "PlsCommandMode.h"
#include "PlsRecallMode.h"
#include "PlsUploadMode.h"
#include "PlsValueMode.h"

namespace varnox::sim {
namespace {

// A turn in phase units: at 1 rpm the resolver moves one unit a nanosecond, so at any whole
// speed a whole minute is whole turns and a phase step never overflows.
constexpr std::int64_t turn = std::chrono::nanoseconds(std::chrono::minutes(1)).count();
constexpr int largestWord = 65535;
constexpr int largestDivision = 255;
constexpr std::uint8_t clearKind = 0;
constexpr std::uint8_t setpointKind = 1;

std::uint16_t wordAt(std::span<const std::uint8_t> bytes, std::size_t low) {
    // Words are little-endian. For example, the bytes 0x10 0x27 give 0x2710 = 10000.
    return static_cast<std::uint16_t>(bytes[low] | bytes[low + 1] << 8);
}

std::string channelName(int channel) {
    return "ch" + std::to_string(channel);
}

std::string singleText(int channel, int on, int off) {
    return "single " + channelName(channel) + " on=" + std::to_string(on) +
           " off=" + std::to_string(off);
}

std::string pulseText(int channel, int start, int on, int off) {
    return "pulse " + channelName(channel) + " start=" + std::to_string(start) +
           " on=" + std::to_string(on) + " off=" + std::to_string(off);
}

std::string bytesText(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) text += (text.empty() ? "" : " ") + std::to_string(byte);
    return text;
}

std::string refused(const std::string& command, const std::string& reason) {
    return "refused " + command + ": " + reason;
}

}  // namespace

LimitSwitch::LimitSwitch(Board& board, const link::Clock& clock)
    : m_board(board), m_clock(clock), m_phaseAt(clock.now()) {
    // The channel count is preset in the configuration, and the sync channel starts as a pulse
    // train of the default divisions.
    m_config[channelsIndex] = channelCount;
    m_channels[syncChannel].pulseTrain = PulseTrain{0, defaultSyncDivisions, defaultSyncDivisions};
    registerModes();
}

LimitSwitch::~LimitSwitch() {
    // Only the mode bytes this switch registered are unregistered.
    for (const std::uint8_t modeByte : m_modeBytes) m_board.unregisterMode(modeByte);
}

void LimitSwitch::registerModes() {
    // Each registered byte is recorded, so the destructor can undo exactly these.
    const auto add = [this](std::uint8_t modeByte, ModeFactory factory) {
        m_board.registerMode(modeByte, std::move(factory));
        m_modeBytes.push_back(modeByte);
    };
    // This builds a factory for a PlsCommandMode that gathers `length` bytes and hands them to
    // apply.
    const auto command = [this](std::size_t length, PlsCommandMode::Apply apply) {
        return [this, length, apply](Board&) {
            return std::make_unique<PlsCommandMode>(*this, length, apply);
        };
    };
    for (const Value value : {Value::ScaleFactor, Value::Offset, Value::Position, Value::Speed}) {
        add(static_cast<std::uint8_t>(value),
            [this, value](Board&) { return std::make_unique<PlsValueMode>(*this, value); });
    }
    // A scale factor or offset write carries one two-byte little-endian word.
    for (const std::uint8_t mode : {writeScaleFactorMode, writeOffsetMode}) {
        add(mode, command(2, [this, mode](auto bytes) { writeValue(mode, wordAt(bytes, 0)); }));
    }
    add(setpointMode, command(commandSize, [this](auto bytes) {
            setpointCommand(bytes.template first<commandSize>());
        }));
    add(pulseTrainMode, command(commandSize, [this](auto bytes) {
            pulseTrainCommand(bytes.template first<commandSize>());
        }));
    for (std::size_t block = 0; block < configBlocks; ++block) {
        add(configBlockModes[block], command(commandSize, [this, block](auto bytes) {
                configBlock(block, bytes.template first<commandSize>());
            }));
    }
    add(configUploadMode, [this](Board&) { return std::make_unique<PlsUploadMode>(*this); });
    // The board's mode-select count is passed on before the mode is built, so recallSelected can
    // tell whether this recall directly follows the last one.
    add(recallMode, [this](Board& board) {
        recallSelected(board.modeSelects());
        return std::make_unique<PlsRecallMode>(*this);
    });
}

// ---- the resolver ---------------------------------------------------------------------

std::int64_t LimitSwitch::phaseAt(link::Duration now) const {
    // A clock at or before the last saved time leaves the phase as it was.
    if (now <= m_phaseAt) return m_phase;
    // Whole minutes are whole turns; only the rest of a minute moves the angle.
    const std::int64_t rest = ((now - m_phaseAt) % std::chrono::minutes(1)).count();
    // Phase moves m_speed units a nanosecond. rest is under a minute of nanoseconds, so rest *
    // m_speed fits in 64 bits for any speed up to 65535. For example, at 60 rpm half a second is
    // 3e10 units, half a turn.
    return (m_phase + rest * m_speed % turn) % turn;
}

void LimitSwitch::bringPhaseToNow() {
    const link::Duration now = m_clock.now();
    m_phase = phaseAt(now);
    // max keeps m_phaseAt from going back if the clock reads earlier.
    m_phaseAt = std::max(m_phaseAt, now);
}

int LimitSwitch::position() const {
    // The phase is scaled down to a division. For example, half a turn at scale 360 is 180, and
    // with offset 10 the position is 170.
    const std::int64_t raw = phaseAt(m_clock.now()) * m_scaleFactor / turn;
    // An offset from before a smaller scale factor may exceed it.
    const std::int64_t fromOffset = (raw - m_offset) % m_scaleFactor;
    // The C++ remainder can be negative, so the scale factor is added back. For example, raw 5
    // with offset 10 at scale 360 gives -5, which becomes 355.
    return static_cast<int>(fromOffset < 0 ? fromOffset + m_scaleFactor : fromOffset);
}

std::uint16_t LimitSwitch::read(Value value) const {
    switch (value) {
        case Value::ScaleFactor:
            // Every stored value is at most 65535, so each cast keeps it whole.
            return static_cast<std::uint16_t>(m_scaleFactor);
        case Value::Offset:
            return static_cast<std::uint16_t>(m_offset);
        case Value::Position:
            return static_cast<std::uint16_t>(position());
        case Value::Speed:
            return static_cast<std::uint16_t>(m_speed);
    }
    return 0;
}

std::string LimitSwitch::describeChannel(int number) const {
    const Channel& chosen = channel(number);
    std::string text = channelName(number);
    if (chosen.pulseTrain) {
        const PulseTrain& pulse = *chosen.pulseTrain;
        return text + " pulse start=" + std::to_string(pulse.start) +
               " on=" + std::to_string(pulse.on) + " off=" + std::to_string(pulse.off);
    }
    // A pulse train is reported before setpoints, and a channel with neither reads "empty".
    if (chosen.setpoints.empty()) return text + " empty";
    text += " single";
    for (std::size_t i = 0; i < chosen.setpoints.size(); ++i) {
        text += std::string(i == 0 ? " " : ", ") + "on=" + std::to_string(chosen.setpoints[i].on) +
                " off=" + std::to_string(chosen.setpoints[i].off);
    }
    return text;
}

// ---- checks ---------------------------------------------------------------------------

LimitSwitch::Refusal LimitSwitch::checkScaleFactor(int scaleFactor) {
    if (scaleFactor < 1 || scaleFactor > largestWord) {
        return "the scale factor must be 1 to " + std::to_string(largestWord);
    }
    return std::nullopt;
}

LimitSwitch::Refusal LimitSwitch::checkBelowScale(const std::string& what, int value,
                                                  int scaleFactor) {
    if (value >= 0 && value < scaleFactor) return std::nullopt;
    return what + " " + std::to_string(value) + " is not below the scale factor " +
           std::to_string(scaleFactor);
}

LimitSwitch::Refusal LimitSwitch::checkChannel(int channel) const {
    if (channel >= 0 && channel < channelCount) return std::nullopt;
    return "no channel " + std::to_string(channel);
}

LimitSwitch::Refusal LimitSwitch::checkSetpoints(int on, int off) const {
    if (auto refusal = checkBelowScale("setpoint", on, m_scaleFactor)) return refusal;
    return checkBelowScale("setpoint", off, m_scaleFactor);
}

LimitSwitch::Refusal LimitSwitch::checkPulseTrain(int start, int on, int off) const {
    if (on < 1 || off < 1 || on > largestDivision || off > largestDivision) {
        return "the ON and OFF divisions must be 1 to " + std::to_string(largestDivision);
    }
    // For example, at scale 360, on 10 and off 20 make 30, which divides 360 and is accepted; on
    // 10 and off 25 make 35, which is refused.
    if (m_scaleFactor % (on + off) != 0) {
        return "ON + OFF divisions " + std::to_string(on + off) +
               " do not divide the scale factor " + std::to_string(m_scaleFactor);
    }
    return checkBelowScale("start", start, m_scaleFactor);
}

// ---- from outside ---------------------------------------------------------------------

LimitSwitch::Refusal LimitSwitch::setScaleFactor(int scaleFactor) {
    if (auto refusal = checkScaleFactor(scaleFactor)) return refusal;
    m_scaleFactor = scaleFactor;
    return std::nullopt;
}

LimitSwitch::Refusal LimitSwitch::setOffset(int offset) {
    // The offset is checked against the scale factor current now. A later, smaller scale factor
    // can leave it larger, which position() allows for.
    if (auto refusal = checkBelowScale("offset", offset, m_scaleFactor)) return refusal;
    m_offset = offset;
    return std::nullopt;
}

LimitSwitch::Refusal LimitSwitch::setSpeed(int rpm) {
    if (rpm < 0 || rpm > largestWord) {
        return "the speed must be 0 to " + std::to_string(largestWord) + " rpm";
    }
    // The resolver has turned at the old speed until now.
    bringPhaseToNow();
    m_speed = rpm;
    return std::nullopt;
}

LimitSwitch::Refusal LimitSwitch::setPosition(int position) {
    if (auto refusal = checkBelowScale("position", position, m_scaleFactor)) return refusal;
    bringPhaseToNow();
    // For example, at scale 360 with offset 10, position 355 gives raw 5.
    const std::int64_t raw = (position + m_offset) % m_scaleFactor;
    // The first phase inside the raw division, so the division reads back exactly.
    m_phase = (raw * turn + m_scaleFactor - 1) / m_scaleFactor;
    return std::nullopt;
}

LimitSwitch::Refusal LimitSwitch::setSingleSetpoint(int channel, int on, int off) {
    if (auto refusal = checkChannel(channel)) return refusal;
    if (auto refusal = checkSetpoints(on, off)) return refusal;
    // From outside, a setpoint replaces every pair and any pulse train with this one pair.
    m_channels[channel] = Channel{
        {Setpoint{static_cast<std::uint16_t>(on), static_cast<std::uint16_t>(off)}}, std::nullopt};
    return std::nullopt;
}

LimitSwitch::Refusal LimitSwitch::setPulseTrain(int channel, int start, int on, int off) {
    if (auto refusal = checkChannel(channel)) return refusal;
    if (auto refusal = checkPulseTrain(start, on, off)) return refusal;
    m_channels[channel] =
        Channel{{},
                PulseTrain{static_cast<std::uint16_t>(start), static_cast<std::uint8_t>(on),
                           static_cast<std::uint8_t>(off)}};
    return std::nullopt;
}

LimitSwitch::Refusal LimitSwitch::clearChannel(int channel) {
    if (auto refusal = checkChannel(channel)) return refusal;
    m_channels[channel] = Channel{};
    return std::nullopt;
}

void LimitSwitch::setConfig(std::size_t index, std::uint8_t value) {
    // at() throws std::out_of_range for an index past the configuration.
    m_config.at(index) = value;
}

// ---- from the PC ----------------------------------------------------------------------

void LimitSwitch::note(std::string event) {
    // The log sees the event before it is moved into the list.
    if (m_eventLog) m_eventLog(event);
    m_events.push_back(std::move(event));
}

void LimitSwitch::writeValue(std::uint8_t modeByte, std::uint16_t value) {
    const bool scale = modeByte == writeScaleFactorMode;
    const std::string command = (scale ? "scale " : "offset ") + std::to_string(value);
    // A scale factor of 0 from the PC is refused by the same check as from outside.
    const Refusal refusal = scale ? setScaleFactor(value) : setOffset(value);
    note(refusal ? refused(command, *refusal) : command);
}

void LimitSwitch::setpointCommand(Command bytes) {
    const int channel = bytes[0];
    // A deaf channel drops the command before it is read any further and notes only that it was
    // ignored.
    if (m_faults.deafChannel == channel) return note("ignored " + channelName(channel));
    const int on = wordAt(bytes, 1);
    const int off = wordAt(bytes, 3);
    // The layout is: channel byte, ON word in bytes 1-2, OFF word in bytes 3-4, and a kind byte
    // last.
    if (bytes[5] == setpointKind) {
        const std::string command = singleText(channel, on, off);
        Refusal refusal = checkChannel(channel);
        if (!refusal) refusal = checkSetpoints(on, off);
        // Pairs accumulate up to mostSetpoints; the next one is refused, not rolled over.
        if (!refusal && m_channels[channel].setpoints.size() >= mostSetpoints) {
            refusal = channelName(channel) + " holds " + std::to_string(mostSetpoints) +
                      " setpoint pairs already";
        }
        if (refusal) return note(refused(command, *refusal));
        // One pair more; a pulse train gives way to setpoints.
        Channel& target = m_channels[channel];
        target.pulseTrain.reset();
        target.setpoints.push_back(
            Setpoint{static_cast<std::uint16_t>(on), static_cast<std::uint16_t>(off)});
        return note(command);
    }
    // A clear needs kind 0 and both words 0. Anything else is refused below.
    if (bytes[5] == clearKind && on == 0 && off == 0) {
        const std::string command = "clear " + channelName(channel);
        const Refusal refusal = clearChannel(channel);
        return note(refusal ? refused(command, *refusal) : command);
    }
    note(refused("channel command " + bytesText(bytes),
                 "neither a setpoint pair (last byte 1) nor a clear (all 0 after the channel)"));
}

void LimitSwitch::pulseTrainCommand(Command bytes) {
    const int channel = bytes[0];
    const std::string command = pulseText(channel, wordAt(bytes, 1), bytes[3], bytes[4]);
    // The layout is: channel, start word in bytes 1-2, ON in byte 3, OFF in byte 4, and a last
    // byte that must be 0. A pulse train from the PC replaces all of the channel's setpoints.
    Refusal refusal = bytes[5] == 0
                          ? setPulseTrain(channel, wordAt(bytes, 1), bytes[3], bytes[4])
                          : Refusal("last byte " + std::to_string(bytes[5]) + " is not 0");
    note(refusal ? refused(command, *refusal) : command);
}

std::optional<std::size_t> LimitSwitch::uploadIndexOf(std::size_t downloadIndex) {
    constexpr std::size_t program = 0;
    constexpr std::size_t firstLowAdvance = 1;
    constexpr std::size_t firstHighAdvance = 6;
    constexpr std::size_t channels = 18;
    constexpr std::size_t advancesPerGroup = 4;
    // Download position 0 is the program, 1 to 4 the first four advances, 6 to 9 the next four,
    // and 18 the channel count; every other position has no upload place. For example, 7 maps to
    // firstAdvanceIndex + 5.
    if (downloadIndex == program) return programIndex;
    if (downloadIndex == channels) return channelsIndex;
    if (downloadIndex >= firstLowAdvance && downloadIndex < firstLowAdvance + advancesPerGroup) {
        return firstAdvanceIndex + downloadIndex - firstLowAdvance;
    }
    if (downloadIndex >= firstHighAdvance && downloadIndex < firstHighAdvance + advancesPerGroup) {
        return firstAdvanceIndex + advancesPerGroup + downloadIndex - firstHighAdvance;
    }
    return std::nullopt;
}

void LimitSwitch::configBlock(std::size_t block, Command bytes) {
    for (std::size_t i = 0; i < commandSize; ++i) {
        // Block b covers download positions b * commandSize onwards. Bytes with no upload place
        // are dropped but still logged.
        if (const auto index = uploadIndexOf(block * commandSize + i)) m_config[*index] = bytes[i];
    }
    note("config block " + std::to_string(block + 1) + ": " + bytesText(bytes));
}

void LimitSwitch::recallSelected(std::uint64_t modeSelect) {
    // A recall keeps its place only when the mode-select count is exactly one more than at the
    // last recall. Otherwise the channel is forgotten and the next recall starts at the first
    // edge.
    if (modeSelect != m_recallSelect + 1) m_recallChannel.reset();
    m_recallSelect = modeSelect;
}

LimitSwitch::Edge LimitSwitch::recall(std::uint8_t channel) {
    if (auto refusal = checkChannel(channel)) {
        note(refused("recall " + channelName(channel), *refusal));
        // A refused channel returns a default Edge.
        return {};
    }
    // Changing channel starts again at the first edge.
    if (m_recallChannel != channel) m_nextEdge = 0;
    m_recallChannel = channel;
    const std::vector<Setpoint>& setpoints = m_channels[channel].setpoints;
    // A pulse train, or nothing, is no single setpoint.
    if (setpoints.empty()) return {};
    // Edges cycle on, off for each pair in turn. With 2 pairs, the order is on0, off0, on1, off1,
    // then on0 again; the modulo also pulls the counter back if pairs were removed in between.
    const std::size_t edge = m_nextEdge % (2 * setpoints.size());
    m_nextEdge = edge + 1;
    const Setpoint& pair = setpoints[edge / 2];
    return edge % 2 == 0 ? Edge{onEdge, pair.on} : Edge{offEdge, pair.off};
}

}  // namespace varnox::sim
