#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace varnox::qtcore {

// A serial device the system reports (a USB adapter, a built-in port), as a technician
// tells one from another.
struct SerialDevice {
    // What a port is mapped to: the stable /dev/serial/by-id name when there is one, so the
    // mapping survives the adapter coming back as another ttyUSB number.
    std::filesystem::path path;
    std::filesystem::path systemPath;
    std::string description;
    std::string manufacturer;
    std::string serialNumber;
    std::optional<std::uint16_t> vendorId;
    std::optional<std::uint16_t> productId;
};

// The serial devices present now, in the system's order. Pseudo-terminals are never among
// them.
std::vector<SerialDevice> presentSerialDevices();

// One line: "/dev/ttyUSB0: FT232R USB UART, FTDI, 0403:6001, serial A1B2C3", leaving out
// what the system does not know.
std::string describe(const SerialDevice& device);

// The stable name of `device`: the link in `stableFolder` that resolves to the same device,
// else `device` as given.
std::filesystem::path stableDevicePath(
    const std::filesystem::path& device,
    const std::filesystem::path& stableFolder = "/dev/serial/by-id");

}  // namespace varnox::qtcore
