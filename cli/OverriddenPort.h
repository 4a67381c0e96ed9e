#pragma once

#include <optional>

#include "link/SerialPort.h"

namespace varnox::cli {

// Passes everything to the real port but puts the port number and speed given on the
// command line in place of those of the settings file.
class OverriddenPort final : public link::SerialPort {
public:
    OverriddenPort(link::SerialPort& inner, std::optional<int> port, std::optional<int> baud)
        : m_inner(inner), m_port(port), m_baud(baud) {}

    std::optional<link::PortError> setPortNumber(int port) override {
        return m_inner.setPortNumber(m_port.value_or(port));
    }
    std::optional<link::PortError> setSettings(const std::string& settings) override {
        if (!m_baud) return m_inner.setSettings(settings);
        const auto comma = settings.find(',');
        const std::string rest = comma == std::string::npos ? "" : settings.substr(comma);
        return m_inner.setSettings(std::to_string(*m_baud) + rest);
    }
    int portNumber() const override { return m_inner.portNumber(); }
    std::string settings() const override { return m_inner.settings(); }
    std::optional<link::PortError> open() override { return m_inner.open(); }
    void close() override { m_inner.close(); }
    bool isOpen() const override { return m_inner.isOpen(); }
    void clearReceive() override { m_inner.clearReceive(); }
    std::size_t bytesWaiting() override { return m_inner.bytesWaiting(); }
    bool write(std::span<const std::uint8_t> bytes) override { return m_inner.write(bytes); }
    link::ReadResult readByte(link::Duration timeout) override { return m_inner.readByte(timeout); }

private:
    link::SerialPort& m_inner;
    std::optional<int> m_port;
    std::optional<int> m_baud;
};

}  // namespace varnox::cli
