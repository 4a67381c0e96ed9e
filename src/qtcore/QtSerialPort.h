#pragma once

#include <QSerialPort>
#include <filesystem>

#include "link/PortTable.h"
#include "link/SerialPort.h"

namespace varnox::qtcore {

// The link's serial port on a real device through QSerialPort. Port n is the device the port
// table maps it to, else the platform's name for port n, so a technician maps COM3 to a USB
// adapter and the simulated board maps its pseudo-terminal.
// Waiting for a byte blocks on the device with a time-out; the bytes themselves go to and come
// from the device directly.
class QtSerialPort final : public link::SerialPort {
public:
    // `portsFolder`: the port table's folder.
    explicit QtSerialPort(std::filesystem::path portsFolder);

    // Uses this device whatever the port number says (varnox-cli's --device option).
    void setDeviceOverride(std::filesystem::path device);
    std::filesystem::path device() const;

    std::optional<link::PortError> setPortNumber(int port) override;
    std::optional<link::PortError> setSettings(const std::string& settings) override;
    int portNumber() const override { return m_portNumber; }
    std::string settings() const override { return m_settings; }

    std::optional<link::PortError> open() override;
    void close() override;
    bool isOpen() const override;

    void clearReceive() override;
    std::size_t bytesWaiting() override;
    bool write(std::span<const std::uint8_t> bytes) override;
    link::ReadResult readByte(link::Duration timeout) override;
    // The device path exists (a mapped port's link does not dangle): a stat, no open.
    bool devicePresent() const override;
    std::string deviceName() const override { return device().string(); }

private:
    link::PortError openError() const;
    std::string openFailureReason() const;

    link::PortTable m_ports;
    std::filesystem::path m_deviceOverride;
    int m_portNumber = 1;
    std::string m_settings = "9600,n,8,1";
    qint32 m_baud = 9600;
    QSerialPort::Parity m_parity = QSerialPort::NoParity;
    QSerialPort::DataBits m_dataBits = QSerialPort::Data8;
    QSerialPort::StopBits m_stopBits = QSerialPort::OneStop;
    QSerialPort m_port;
    // QSerialPort's own buffer took bytes: they go before any written directly.
    bool m_portHoldsOutput = false;
};

}  // namespace varnox::qtcore
