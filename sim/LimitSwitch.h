#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Board.h"
#include "link/Clock.h"

namespace varnox::sim {

// Misbehaviour of the limit switch's own handshakes. Every field may change while the board
// runs; every field has an initialiser, so PlsFaults{.busyForever = true} names only what
// differs.
struct PlsFaults {
    // After each command that changes the switch, the ready poll is answered busy this many
    // times before the switch says it is ready.
    std::uint32_t busyPolls = 0;
    // The switch never gets ready: every ready poll is answered busy.
    bool busyForever = false;
    // Every recall answers the position high byte 17, which no position has.
    bool recallHighByte = false;
    // The channel takes its setpoint commands as usual but keeps what it held.
    std::optional<int> deafChannel{};

    bool operator==(const PlsFaults&) const = default;
};

// The board's programmable limit switch (PLS): eight output channels switched by the
// position of a resolver whose turn is divided into "scale factor" divisions. Attached to a
// board, it serves the PC's limit-switch modes on it; it can be set from outside (control
// commands, start options) and it notes, as text events, what the PC programmed.
//
// The resolver turns at its speed on the clock's time, whether or not a machine runs: the
// raw reading advances speed x scale factor divisions a minute, and the position the PC reads
// is (raw - offset) mod scale factor. Nothing runs on a timer: the position is worked out
// from the clock whenever it is read.
class LimitSwitch {
public:
    static constexpr int channelCount = 8;
    static constexpr std::size_t configSize = 19;
    static constexpr std::size_t commandSize = 6;
    static constexpr std::size_t configBlocks = 4;
    // Setpoint pairs a channel holds; the board refuses another.
    static constexpr std::size_t mostSetpoints = 16;
    static constexpr int defaultScaleFactor = 360;
    // Channel 0 is the machine's sync channel: a pulse train from the start.
    static constexpr int syncChannel = 0;
    static constexpr std::uint8_t defaultSyncDivisions = 15;

    // Where the configuration upload keeps what the download sets.
    static constexpr std::size_t channelsIndex = 0;
    static constexpr std::size_t programIndex = 1;
    static constexpr std::size_t firstAdvanceIndex = 2;

    // The 16-bit values the PC reads, by the mode byte that reads them.
    enum class Value : std::uint8_t { ScaleFactor = 24, Offset = 40, Position = 72, Speed = 88 };
    static constexpr std::uint8_t recallMode = 9;
    static constexpr std::uint8_t configUploadMode = 12;
    static constexpr std::uint8_t writeScaleFactorMode = 26;
    static constexpr std::uint8_t setpointMode = 27;
    static constexpr std::uint8_t writeOffsetMode = 42;
    static constexpr std::uint8_t pulseTrainMode = 43;
    static constexpr std::array<std::uint8_t, configBlocks> configBlockModes{59, 75, 91, 107};

    // The ready wait: the PC sends the query (answered 0x55), then polls with 0x55, which
    // the board answers 0x55 while busy or 0x00 once ready.
    static constexpr std::uint8_t readyQuery = 0x38;
    static constexpr std::uint8_t busy = 0x55;
    static constexpr std::uint8_t ready = 0x00;

    // What a recall's state byte says.
    static constexpr std::uint8_t offEdge = 0;
    static constexpr std::uint8_t onEdge = 1;
    static constexpr std::uint8_t noSetpoint = 2;
    static constexpr std::uint8_t faultyPositionHigh = 17;

    struct Setpoint {
        std::uint16_t on = 0;
        std::uint16_t off = 0;
        bool operator==(const Setpoint&) const = default;
    };
    struct PulseTrain {
        std::uint16_t start = 0;
        std::uint8_t on = 0;
        std::uint8_t off = 0;
        bool operator==(const PulseTrain&) const = default;
    };
    // Setpoint pairs or a pulse train, never both; neither is an empty channel.
    struct Channel {
        std::vector<Setpoint> setpoints;
        std::optional<PulseTrain> pulseTrain;
        bool operator==(const Channel&) const = default;
    };
    // One switching point of a channel, as a recall answers it.
    struct Edge {
        std::uint8_t state = noSetpoint;
        std::uint16_t position = 0;
        bool operator==(const Edge&) const = default;
    };

    // Why a change is refused; nothing when it is done.
    using Refusal = std::optional<std::string>;
    using Command = std::span<const std::uint8_t, commandSize>;
    using EventLog = std::function<void(const std::string&)>;

    // Serves the limit-switch modes on `board` until destroyed. The board and the clock
    // must outlive it.
    LimitSwitch(Board& board, const link::Clock& clock);
    ~LimitSwitch();

    LimitSwitch(const LimitSwitch&) = delete;
    LimitSwitch& operator=(const LimitSwitch&) = delete;

    std::uint16_t read(Value value) const;
    int scaleFactor() const { return m_scaleFactor; }
    int offset() const { return m_offset; }
    int speed() const { return m_speed; }
    int position() const;
    const std::array<std::uint8_t, configSize>& config() const { return m_config; }
    const Channel& channel(int number) const { return m_channels.at(number); }
    // "ch0 pulse start=0 on=15 off=15", "ch3 single on=100 off=200", "ch5 empty".
    std::string describeChannel(int number) const;
    PlsFaults& faults() { return m_faults; }
    const PlsFaults& faults() const { return m_faults; }

    // ---- from outside (control commands, options); these note no event ----
    Refusal setScaleFactor(int scaleFactor);
    Refusal setOffset(int offset);
    // Revolutions per minute, 0 to 65535; the resolver turns on from where it is.
    Refusal setSpeed(int rpm);
    // Turns the resolver so the position reads `position` now.
    Refusal setPosition(int position);
    // The channel holds exactly this pair from now on.
    Refusal setSingleSetpoint(int channel, int on, int off);
    Refusal setPulseTrain(int channel, int start, int on, int off);
    Refusal clearChannel(int channel);
    void setConfig(std::size_t index, std::uint8_t value);

    // What the switch accepts, for a change that also depends on other values.
    static Refusal checkScaleFactor(int scaleFactor);
    static Refusal checkBelowScale(const std::string& what, int value, int scaleFactor);

    // The next switching point of the channel, as a recall answers it: successive recalls
    // of one channel step through its points (ON, OFF of each pair in turn, then over
    // again); any other mode select, or a recall of another channel, starts over.
    Edge recall(std::uint8_t channel);

    // What the PC programmed, oldest first: "scale 360", "offset 10", "clear ch3",
    // "single ch3 on=100 off=200", "pulse ch0 start=0 on=15 off=15",
    // "config block 1: 0 5 5 5 5 0", and "refused <command>: <reason>".
    const std::vector<std::string>& events() const { return m_events; }
    void clearEvents() { m_events.clear(); }
    // Also hands each event to `log` as it happens (empty turns that off).
    void setEventLog(EventLog log) { m_eventLog = std::move(log); }

private:
    // What the PC's commands do. A refused command changes nothing; the board still answers
    // it as it answers any command, and notes it as refused.
    void writeValue(std::uint8_t modeByte, std::uint16_t value);
    // Mode 27: channel, ON low, ON high, OFF low, OFF high, then 1 (one more setpoint pair)
    // or all 0 after the channel (clear the channel).
    void setpointCommand(Command bytes);
    // Mode 43: channel, start low, start high, ON divisions, OFF divisions, 0.
    void pulseTrainCommand(Command bytes);
    // Block 0 to 3: download values 6 x block to 6 x block + 5.
    void configBlock(std::size_t block, Command bytes);
    // Each entry into the recall mode, with the board's count of mode selects.
    void recallSelected(std::uint64_t modeSelect);
    // Where a download value lands in the upload; nothing for the values the board ignores.
    static std::optional<std::size_t> uploadIndexOf(std::size_t downloadIndex);

    Refusal checkChannel(int channel) const;
    Refusal checkSetpoints(int on, int off) const;
    Refusal checkPulseTrain(int start, int on, int off) const;
    void note(std::string event);
    void registerModes();
    std::int64_t phaseAt(link::Duration now) const;
    void bringPhaseToNow();

    Board& m_board;
    const link::Clock& m_clock;
    std::vector<std::uint8_t> m_modeBytes;
    int m_scaleFactor = defaultScaleFactor;
    int m_offset = 0;
    int m_speed = 0;
    // The resolver's angle as a share of a turn (see turn in the .cpp), at m_phaseAt.
    std::int64_t m_phase = 0;
    link::Duration m_phaseAt;
    std::array<std::uint8_t, configSize> m_config{};
    std::array<Channel, channelCount> m_channels;
    PlsFaults m_faults;
    std::uint64_t m_recallSelect = 0;
    std::optional<int> m_recallChannel;
    std::size_t m_nextEdge = 0;
    std::vector<std::string> m_events;
    EventLog m_eventLog;
};

}  // namespace varnox::sim
