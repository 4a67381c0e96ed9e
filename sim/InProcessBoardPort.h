#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "Board.h"
#include "WireEvent.h"
#include "link/SerialPort.h"

namespace varnox::sim {

// A serial port wired straight to an in-process Board, with time on a fake clock: a byte
// written at time t reaches the board at once and its answer reaches the PC at
// t + 2 byte times + the board's reply delay. Reads advance the clock instead of waiting.
class InProcessBoardPort final : public link::SerialPort {
public:
    static constexpr int defaultBaud = 9600;

    InProcessBoardPort(Board& board, link::ManualClock& clock, int baud = defaultBaud);

    std::optional<link::PortError> setPortNumber(int port) override;
    std::optional<link::PortError> setSettings(const std::string& settings) override;
    int portNumber() const override { return m_portNumber; }
    std::string settings() const override { return m_settings; }

    std::optional<link::PortError> open() override;
    void close() override;
    bool isOpen() const override { return m_open; }

    void clearReceive() override;
    std::size_t bytesWaiting() override;
    bool write(std::span<const std::uint8_t> bytes) override;
    link::ReadResult readByte(link::Duration timeout) override;

    // The next open() fails with `error`, as when another program holds the port.
    void failNextOpen(link::PortError error) { m_openFailure = std::move(error); }
    // The next setSettings() is refused with `error`, as a driver refuses a speed.
    void refuseNextSettings(link::PortError error) { m_settingsRefusal = std::move(error); }
    // The device goes away (a USB adapter pulled out) until plugIn().
    void unplug() { m_unplugged = true; }
    void plugIn() { m_unplugged = false; }
    // The device goes away once `count` more bytes have been written to it: a cable pulled
    // in the middle of an operation.
    void unplugAfter(std::size_t count) { m_unplugAfter = count; }
    bool devicePresent() const override { return !m_unplugged; }
    std::string deviceName() const override { return "COM" + std::to_string(m_portNumber); }

    // Ten bits a byte: start, eight data bits, stop.
    link::Duration byteTime() const;

    const std::vector<WireEvent>& wire() const { return m_wire; }
    std::vector<std::uint8_t> sentBytes() const { return wireBytes(Direction::ToBoard); }
    std::vector<std::uint8_t> receivedBytes() const { return wireBytes(Direction::FromBoard); }
    void clearWire() { m_wire.clear(); }

private:
    struct InFlight {
        link::Duration arrival;
        std::uint8_t byte;
    };

    void deliver(std::uint8_t byte);
    void queueAnswer(std::uint8_t byte, link::Duration earliest);
    void record(WireEvent event);
    std::vector<std::uint8_t> wireBytes(Direction direction) const;
    bool hasArrived(const InFlight& byte) const { return byte.arrival <= m_clock.now(); }

    Board& m_board;
    link::ManualClock& m_clock;
    int m_baud;
    int m_portNumber = 1;
    std::string m_settings = "9600,n,8,1";
    bool m_open = false;
    bool m_unplugged = false;
    std::optional<std::size_t> m_unplugAfter;
    std::optional<link::PortError> m_openFailure;
    std::optional<link::PortError> m_settingsRefusal;
    std::deque<InFlight> m_inFlight;
    std::vector<std::uint8_t> m_answers;
    std::vector<WireEvent> m_wire;
};

}  // namespace varnox::sim
