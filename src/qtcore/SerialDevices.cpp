/*
 * Lists the serial ports Qt reports and turns each into a SerialDevice, mapped to the stable by-id
 * link that resolves to the same device where there is one. It also formats a device as one line
 * for a technician. presentSerialDevices calls stableDevicePath for each port, and describe reads
 * only the fields it filled.
 */
#include "SerialDevices.h"

#include <QSerialPortInfo>
#include <cstdio>
#include <system_error>

namespace varnox::qtcore {
namespace {

namespace fs = std::filesystem;

// Four zero-padded lowercase hex digits, so 0x403 becomes "0403"; the buffer holds the four digits
// and the terminator.
std::string hex4(std::uint16_t value) {
    char text[5];
    std::snprintf(text, sizeof text, "%04x", value);
    return text;
}

}  // namespace

std::vector<SerialDevice> presentSerialDevices() {
    std::vector<SerialDevice> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialDevice device;
        device.systemPath = info.systemLocation().toStdString();
        device.path = stableDevicePath(device.systemPath);
        device.description = info.description().toStdString();
        device.manufacturer = info.manufacturer().toStdString();
        device.serialNumber = info.serialNumber().toStdString();
        // The ids stay empty when the system does not report them, and describe shows the pair
        // only when both are known.
        if (info.hasVendorIdentifier()) device.vendorId = info.vendorIdentifier();
        if (info.hasProductIdentifier()) device.productId = info.productIdentifier();
        devices.push_back(std::move(device));
    }
    return devices;
}

std::string describe(const SerialDevice& device) {
    std::string details;
    // Empty parts are skipped and ", " goes only between parts, so a missing field leaves no stray
    // comma.
    const auto add = [&details](const std::string& part) {
        if (part.empty()) return;
        details += (details.empty() ? "" : ", ") + part;
    };
    add(device.description);
    add(device.manufacturer);
    if (device.vendorId && device.productId)
        add(hex4(*device.vendorId) + ':' + hex4(*device.productId));
    if (!device.serialNumber.empty()) add("serial " + device.serialNumber);
    const std::string name = device.systemPath.string();
    // With no details known the line is the bare system path, with no trailing colon.
    return details.empty() ? name : name + ": " + details;
}

fs::path stableDevicePath(const fs::path& device, const fs::path& stableFolder) {
    std::error_code error;
    // A missing or unreadable folder sets `error` and ends the loop at once, so the device comes
    // back as given. A failed comparison of one entry only skips that entry.
    for (fs::directory_iterator it(stableFolder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code same;
        if (fs::equivalent(it->path(), device, same) && !same) return it->path();
    }
    return device;
}

}  // namespace varnox::qtcore
