#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "ByteExchange.h"

namespace varnox::link {

// The programmable limit switch behind the board: eight output channels switched by the
// position of a resolver whose turn is divided into "scale factor" divisions. Each command
// selects its own mode and forgets it when it ends, so the next memory access selects its
// mode again. Commands that change the switch end with the ready wait.
class LimitSwitch {
public:
    static constexpr int ReadFailed = -9999;
    static constexpr int ChannelCount = 8;
    static constexpr int ConfigUploadSize = 19;
    static constexpr int ConfigDownloadSize = 24;

    using ConfigUpload = std::array<int, ConfigUploadSize>;
    using ConfigDownload = std::array<int, ConfigDownloadSize>;

    // A configuration upload: the values, or none when it failed (the user has been warned);
    // `linkFailed` as for a board read.
    struct ConfigRead {
        std::optional<ConfigUpload> values;
        bool linkFailed = false;
    };

    // The 16-bit values the board reports, by the mode byte that reads them.
    enum class Value : std::uint8_t { ScaleFactor = 24, Offset = 40, Position = 72, Speed = 88 };

    explicit LimitSwitch(ByteExchange& exchange) : m_exchange(exchange) {}

    // The value, or ReadFailed.
    int read(Value value);
    ConfigUpload configUpload();
    bool configDownload(const ConfigDownload& config, int scaleFactor);
    bool setOffset(int position);
    // Writes the offset itself, as a set-up holds it; false when it is no 16-bit value or the
    // board did not take it.
    bool writeOffset(int offset);
    bool singleSetpoint(int channel, int onSetpoint, int offSetpoint, bool clearFirst);
    bool pulseTrain(int channel, int onDivisions, int offDivisions, int startDivision);
    bool clearChannel(int channel);
    bool recallChannel(int channel);

    // The last recall: state 1 an ON point, 0 an OFF point, anything else no setpoint.
    int recallState() const { return m_recallState; }
    int recallPosition() const { return m_recallPosition; }

private:
    using Command = std::array<int, 6>;

    bool select(int modeByte);
    std::optional<int> readWord(int modeByte);
    bool writeWord(int modeByte, int value);
    bool sendCommand(int modeByte, const Command& bytes);
    bool sendChanging(int modeByte, std::span<const int> bytes);
    void completeCommand(std::span<const int> rest);
    bool sendAcknowledged(int value);
    bool waitReady();
    bool boardReady();
    std::optional<int> validScaleFactor(const std::string& title, const std::string& consequence);
    bool channelExists(int channel, const std::string& title);
    void warn(const std::string& text, const std::string& title, Icon icon = Icon::Warning);

    ByteExchange& m_exchange;
    ConfigUpload m_config{};
    int m_recallState = 0;
    int m_recallPosition = 0;
};

}  // namespace varnox::link
