#include "QtSerialPort.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <system_error>

namespace varnox::qtcore {
namespace {

link::PortError invalidSetting() {
    return {380, "QtSerialPort", "Invalid property value"};
}

std::optional<QSerialPort::Parity> parityFrom(const QString& text) {
    const QString p = text.trimmed().toLower();
    if (p == "n") return QSerialPort::NoParity;
    if (p == "e") return QSerialPort::EvenParity;
    if (p == "o") return QSerialPort::OddParity;
    if (p == "m") return QSerialPort::MarkParity;
    if (p == "s") return QSerialPort::SpaceParity;
    return std::nullopt;
}

std::optional<QSerialPort::StopBits> stopBitsFrom(const QString& text) {
    const QString s = text.trimmed();
    if (s == "1") return QSerialPort::OneStop;
    if (s == "1.5") return QSerialPort::OneAndHalfStop;
    if (s == "2") return QSerialPort::TwoStop;
    return std::nullopt;
}

}  // namespace

QtSerialPort::QtSerialPort(std::filesystem::path portsFolder) : m_ports(std::move(portsFolder)) {}

void QtSerialPort::setDeviceOverride(std::filesystem::path device) {
    m_deviceOverride = std::move(device);
}

std::filesystem::path QtSerialPort::device() const {
    if (!m_deviceOverride.empty()) return m_deviceOverride;
    return m_ports.device(m_portNumber);
}

std::optional<link::PortError> QtSerialPort::setPortNumber(int port) {
    if (port < 1 || port > 99) return invalidSetting();
    m_portNumber = port;
    return std::nullopt;
}

// "9600,n,8,1": speed, parity, data bits, stop bits.
std::optional<link::PortError> QtSerialPort::setSettings(const std::string& settings) {
    const QStringList fields = QString::fromStdString(settings).split(',');
    if (fields.size() != 4) return invalidSetting();
    bool speedOk = false;
    bool bitsOk = false;
    const int baud = fields[0].trimmed().toInt(&speedOk);
    const int dataBits = fields[2].trimmed().toInt(&bitsOk);
    const auto parity = parityFrom(fields[1]);
    const auto stopBits = stopBitsFrom(fields[3]);
    if (!speedOk || baud <= 0 || !bitsOk || dataBits < 5 || dataBits > 8 || !parity || !stopBits) {
        return invalidSetting();
    }
    m_baud = baud;
    m_dataBits = static_cast<QSerialPort::DataBits>(dataBits);
    m_parity = *parity;
    m_stopBits = *stopBits;
    m_settings = settings;
    return std::nullopt;
}

std::optional<link::PortError> QtSerialPort::open() {
    m_portHoldsOutput = false;
    if (m_port.isOpen()) m_port.close();
    m_port.setPortName(QString::fromStdString(device().string()));
    m_port.setBaudRate(m_baud);
    m_port.setDataBits(m_dataBits);
    m_port.setParity(m_parity);
    m_port.setStopBits(m_stopBits);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite)) return openError();
    return std::nullopt;
}

// Numbered as the technician's old comm control numbered them, with the device named.
link::PortError QtSerialPort::openError() const {
    const std::string source =
        "COM" + std::to_string(m_portNumber) + " (" + device().string() + ")";
    std::string detail = m_port.errorString().toStdString();
    // The box keeps its text; what the technician can do about it is an added line.
    if (const std::string reason = openFailureReason(); !reason.empty()) {
        detail += "\r\n" + reason;
    }
    switch (m_port.error()) {
        case QSerialPort::DeviceNotFoundError:
            return {8002, source, "Invalid port number: " + detail};
        case QSerialPort::PermissionError:
            return {8005, source, "Port already open or not accessible: " + detail};
        default:
            return {8015, source, "Could not open the port: " + detail};
    }
}

// Why the port did not open, in words a technician can act on; empty when there is nothing
// to add to the system's own text.
std::string QtSerialPort::openFailureReason() const {
    const std::string path = device().string();
    switch (m_port.error()) {
        case QSerialPort::DeviceNotFoundError:
            if (m_deviceOverride.empty() && m_ports.mappedDevice(m_portNumber)) {
                return "COM" + std::to_string(m_portNumber) + " is mapped to " + path +
                       ", which is not present: is the adapter plugged in?";
            }
            return "There is no device " + path + ".";
        case QSerialPort::PermissionError:
            if (::access(path.c_str(), R_OK | W_OK) != 0 && errno == EACCES) {
                return "You may not open " + path +
                       ": join the dialout group (sudo adduser $USER dialout) and log in again.";
            }
            return path + " is held by another program: close it there first.";
        default:
            return {};
    }
}

bool QtSerialPort::devicePresent() const {
    std::error_code error;
    return std::filesystem::exists(device(), error);
}

void QtSerialPort::close() {
    m_portHoldsOutput = false;
    if (m_port.isOpen()) m_port.close();
}

bool QtSerialPort::isOpen() const {
    return m_port.isOpen();
}

void QtSerialPort::clearReceive() {
    if (!m_port.isOpen()) return;
    // A flush goes through the whole tty layer and the pty's other side; asking what waits is
    // far cheaper, and nothing does most of the time.
    int waiting = 0;
    if (m_port.bytesAvailable() == 0 && ::ioctl(m_port.handle(), FIONREAD, &waiting) == 0 &&
        waiting == 0) {
        return;
    }
    m_port.clear(QSerialPort::Input);
}

std::size_t QtSerialPort::bytesWaiting() {
    if (!m_port.isOpen()) return 0;
    if (m_port.bytesAvailable() == 0 && !m_port.waitForReadyRead(0)) m_port.clearError();
    return static_cast<std::size_t>(m_port.bytesAvailable());
}

// One byte out and its answer back is all the link does, so the bytes go to the device and
// come from it directly, as a raw loop would: QSerialPort's buffered path registers and drops
// a write notifier and copies through its buffers for every byte. QSerialPort still opens,
// configures, clears and closes the device, and its path takes over whenever it holds bytes.
bool QtSerialPort::write(std::span<const std::uint8_t> bytes) {
    std::size_t sent = 0;
    if (!m_portHoldsOutput || m_port.bytesToWrite() == 0) {
        m_portHoldsOutput = false;
        const ssize_t written = ::write(m_port.handle(), bytes.data(), bytes.size());
        if (written < 0 && errno != EAGAIN && errno != EINTR) return false;
        sent = written > 0 ? static_cast<std::size_t>(written) : 0;
        if (sent == bytes.size()) return true;
    }
    const auto rest = static_cast<qint64>(bytes.size() - sent);
    m_portHoldsOutput = true;
    if (m_port.write(reinterpret_cast<const char*>(bytes.data() + sent), rest) != rest)
        return false;
    // Nothing leaves the port until its buffer is flushed; the link runs outside the event
    // loop, so push the bytes out now.
    m_port.flush();
    return m_port.bytesToWrite() == 0 || m_port.waitForBytesWritten(1000);
}

link::ReadResult QtSerialPort::readByte(link::Duration timeout) {
    if (!m_port.isOpen()) return link::ReadResult::failed();
    // A byte QSerialPort took in while the event loop ran comes first.
    if (m_port.bytesAvailable() > 0) {
        char byte = 0;
        if (m_port.getChar(&byte))
            return link::ReadResult::received(static_cast<std::uint8_t>(byte));
    }
    // One wait on the device. A wait cut short (a signal, a wake with nothing to read) ends as
    // a time-out: the caller keeps the deadline and waits again for what is left of it.
    const auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
    const int fd = m_port.handle();
    pollfd device{fd, POLLIN, 0};
    const int ready =
        ::poll(&device, 1, static_cast<int>(std::clamp<long long>(waitMs, 0, INT_MAX)));
    if (ready < 0 && errno == EINTR) return link::ReadResult::timedOut();
    if (ready < 0 || (device.revents & POLLNVAL) != 0) return link::ReadResult::failed();
    if (ready == 0) return link::ReadResult::timedOut();
    std::uint8_t byte = 0;
    const ssize_t got = ::read(fd, &byte, 1);
    if (got == 1) return link::ReadResult::received(byte);
    // A hang-up or a read error means the device is gone; waiting on it again would return at
    // once and spin.
    const bool hungUp = (device.revents & (POLLHUP | POLLERR)) != 0;
    if (hungUp || (got < 0 && errno != EAGAIN && errno != EINTR)) return link::ReadResult::failed();
    return link::ReadResult::timedOut();
}

}  // namespace varnox::qtcore
