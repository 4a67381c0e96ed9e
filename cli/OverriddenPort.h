#pragma once

#include <optional>

#include "link/SerialPort.h"

namespace varnox::cli {

// Passes everything to the real port but puts the port number and speed given on the
// command line in place of those of the settings file.
class OverriddenPort final : public link::ForwardingSerialPort {
public:
    OverriddenPort(link::SerialPort& inner, std::optional<int> port, std::optional<int> baud)
        : ForwardingSerialPort(inner), m_port(port), m_baud(baud) {}

    std::optional<link::PortError> setPortNumber(int port) override {
        return m_inner.setPortNumber(m_port.value_or(port));
    }
    std::optional<link::PortError> setSettings(const std::string& settings) override {
        if (!m_baud) return m_inner.setSettings(settings);
        const auto comma = settings.find(',');
        const std::string rest = comma == std::string::npos ? "" : settings.substr(comma);
        return m_inner.setSettings(std::to_string(*m_baud) + rest);
    }

private:
    std::optional<int> m_port;
    std::optional<int> m_baud;
};

}  // namespace varnox::cli
