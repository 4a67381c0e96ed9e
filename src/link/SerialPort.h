#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "Clock.h"

namespace varnox::link {

// A run-time error of the port, as the user is shown it.
struct PortError {
    int number = 0;
    std::string source;
    std::string description;
};

struct ReadResult {
    enum class Status { Byte, TimedOut, Failed };
    Status status = Status::TimedOut;
    std::uint8_t byte = 0;

    static ReadResult received(std::uint8_t b) { return {Status::Byte, b}; }
    static ReadResult timedOut() { return {Status::TimedOut, 0}; }
    static ReadResult failed() { return {Status::Failed, 0}; }
    bool hasByte() const { return status == Status::Byte; }
};

// The serial port as the link needs it. Port n and the settings text ("9600,n,8,1") are
// applied before open; input is binary, one byte per read.
class SerialPort {
public:
    virtual ~SerialPort() = default;

    virtual std::optional<PortError> setPortNumber(int port) = 0;
    virtual std::optional<PortError> setSettings(const std::string& settings) = 0;
    virtual int portNumber() const = 0;
    virtual std::string settings() const = 0;

    // Opens the port; nothing on success.
    virtual std::optional<PortError> open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual void clearReceive() = 0;
    virtual std::size_t bytesWaiting() = 0;
    virtual bool write(std::span<const std::uint8_t> bytes) = 0;

    // Waits for one byte for at most `timeout`, blocking on the port (a zero timeout only
    // looks). It may end sooner as a time-out (a signal came), so callers keep their own
    // deadline. Failed means the device itself is gone or broken, so waiting longer is useless.
    virtual ReadResult readByte(Duration timeout) = 0;

    // Whether the device is there to be opened (a USB adapter plugged in): a cheap look,
    // with no open. A port that cannot tell says yes.
    virtual bool devicePresent() const { return true; }
    // The device as the user knows it ("/dev/ttyUSB0"), for messages; empty if unknown.
    virtual std::string deviceName() const { return {}; }
};

// Passes every call to another port; a wrapper overrides only what it changes or watches.
class ForwardingSerialPort : public SerialPort {
public:
    explicit ForwardingSerialPort(SerialPort& inner) : m_inner(inner) {}

    std::optional<PortError> setPortNumber(int port) override {
        return m_inner.setPortNumber(port);
    }
    std::optional<PortError> setSettings(const std::string& settings) override {
        return m_inner.setSettings(settings);
    }
    int portNumber() const override { return m_inner.portNumber(); }
    std::string settings() const override { return m_inner.settings(); }
    std::optional<PortError> open() override { return m_inner.open(); }
    void close() override { m_inner.close(); }
    bool isOpen() const override { return m_inner.isOpen(); }
    void clearReceive() override { m_inner.clearReceive(); }
    std::size_t bytesWaiting() override { return m_inner.bytesWaiting(); }
    bool write(std::span<const std::uint8_t> bytes) override { return m_inner.write(bytes); }
    ReadResult readByte(Duration timeout) override { return m_inner.readByte(timeout); }
    bool devicePresent() const override { return m_inner.devicePresent(); }
    std::string deviceName() const override { return m_inner.deviceName(); }

protected:
    SerialPort& m_inner;
};

}  // namespace varnox::link
