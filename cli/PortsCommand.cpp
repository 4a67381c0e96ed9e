/*
 * Answers the ports command: with --map it only links one port number to a device in the port
 * table, otherwise it lists the serial devices present, the port table's entries and the port the
 * settings file names. Both paths reach the port table through programPlaces, so --folder decides
 * which table is read or changed. The listing is gathered as lines first and printed afterwards,
 * stopping at the first line that cannot be written.
 */
#include "PortsCommand.h"

#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "Console.h"
#include "LinkSession.h"
#include "core/CommSettingsFile.h"
#include "link/PortTable.h"
#include "qtcore/SerialDevices.h"

namespace varnox::cli {
namespace {

namespace fs = std::filesystem;

// The error_code overload makes a path that cannot be checked count as not present instead of
// throwing.
bool isPresent(const fs::path& device) {
    std::error_code error;
    return fs::exists(device, error);
}

std::string portName(int port) {
    return "COM" + std::to_string(port);
}

std::vector<std::string> deviceLines() {
    std::vector<std::string> lines{"Serial devices:"};
    const auto devices = qtcore::presentSerialDevices();
    for (const auto& device : devices) {
        lines.push_back("  " + qtcore::describe(device));
        // A second, indented line shows the path a device was found under, but only when it
        // differs from its system path.
        if (device.path != device.systemPath) lines.push_back("    " + device.path.string());
    }
    if (devices.empty()) lines.push_back("  none found");
    lines.push_back("  (pseudo-terminals are never listed: map one with --map N PATH)");
    return lines;
}

std::vector<std::string> tableLines(const link::PortTable& table) {
    std::vector<std::string> lines{"Mapped ports (" + table.folder().string() + "):"};
    const auto entries = table.entries();
    for (const auto& entry : entries) {
        lines.push_back("  " + portName(entry.port) + " = " + entry.device.string() +
                        (isPresent(entry.device) ? "" : " (not present)"));
    }
    // With an empty table the listing shows what ports 1 and 2 fall back to: the platform's own
    // device for each number.
    if (entries.empty()) {
        lines.push_back("  none (port 1 opens " + link::platformDeviceForPort(1).string() +
                        ", port 2 " + link::platformDeviceForPort(2).string() + ", ...)");
    }
    return lines;
}

std::string settingsLine(const fs::path& file) {
    link::CommSettings settings;
    if (core::readCommSettings(file, settings)) {
        return "Settings (" + file.string() + "): none yet, so " + portName(1) + " at 9600 baud";
    }
    settings = core::clampedCommSettings(settings);
    return "Settings (" + file.string() + "): " + portName(settings.port) + " at " +
           settings.speed + " baud";
}

int mapPort(const link::PortTable& table, int port, const fs::path& device) {
    const fs::path stable = qtcore::stableDevicePath(device);
    // The link is made to the stable path; file_exists gets its own wording because the link's
    // path is then held by a file that is not a link.
    if (const std::error_code error = table.map(port, stable)) {
        return fail("cannot map " + portName(port) + ": " + table.linkPath(port).string() + ": " +
                        (error == std::errc::file_exists ? "a file that is not a link is there"
                                                         : error.message()),
                    exitFailure);
    }
    // A device absent now is only noted on standard error; the mapping stands and the command
    // still succeeds.
    if (!isPresent(stable)) {
        std::cerr << "varnox-cli: note: " << stable.string()
                  << " is not present now; the port opens it once it is\n";
    }
    std::string line = portName(port) + " = " + stable.string();
    if (stable != device) line += " (" + device.string() + ")";
    return printLine(line) ? 0 : outputFailed();
}

}  // namespace

// --map skips the listing entirely; otherwise all lines are gathered before the first is printed.
int runPorts(const CliOptions& options) {
    const core::Places places = programPlaces(options);
    const link::PortTable table(places.portsFolder());
    if (options.mapPort) return mapPort(table, *options.mapPort, options.mapDevice);
    std::vector<std::string> lines = deviceLines();
    for (auto& line : tableLines(table)) lines.push_back(std::move(line));
    lines.push_back(settingsLine(places.commSettingsFile()));
    for (const auto& line : lines) {
        if (!printLine(line)) return outputFailed();
    }
    return 0;
}

}  // namespace varnox::cli
