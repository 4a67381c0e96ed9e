/*
 * Formats transactions as monitor text: kind names come from a table indexed by the enum's value,
 * bytes become hex with arrows for their direction, times become signed seconds, and trafficLine
 * joins these into one line padded to a column.
 */
#include "TrafficText.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace varnox::core {
namespace {

// The widest kind name, so that the decoded texts start in one column.
constexpr std::size_t kindWidth = 12;

}  // namespace

std::string_view trafficKindName(TrafficKind kind) {
    // The order must match TrafficKind's enumerators, since the kind's value is the index.
    static constexpr std::array<std::string_view, trafficKindCount> names = {
        "attention",    "mode select", "memory read", "memory write", "limit switch",
        "program mode", "fault",       "port",        "raw",
    };
    return names[static_cast<std::size_t>(kind)];
}

std::string trafficHex(const TrafficTransaction& transaction) {
    std::string hex;
    // At most five characters a byte: a blank, the two-character arrow and two hex digits.
    hex.reserve(transaction.bytes.size() * 5);
    for (const TrafficByte& byte : transaction.bytes) {
        char part[8];
        std::snprintf(part, sizeof part, "%s%s%02X", hex.empty() ? "" : " ",
                      byte.direction == link::TraceDirection::Sent ? "->" : "<-", byte.value);
        hex += part;
    }
    return hex;
}

std::string trafficSeconds(link::Duration at, link::Duration origin) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at - origin).count();
    char text[32];
    // The sign is written apart and both parts come from the absolute value, so -1500 ms gives
    // "-1.500" rather than "-1.-500".
    std::snprintf(text, sizeof text, "%s%lld.%03lld", ms < 0 ? "-" : "", std::llabs(ms) / 1000,
                  std::llabs(ms) % 1000);
    return text;
}

std::string trafficLine(const TrafficTransaction& transaction, std::string_view time) {
    std::string line(time);
    line += "  ";
    const std::string_view kind = trafficKindName(transaction.kind);
    line += kind;
    // Shorter names are padded to the width, so "fault" gets 7 blanks; a name of the width or
    // longer gets none.
    line.append(kind.size() < kindWidth ? kindWidth - kind.size() : 0, ' ');
    line += "  ";
    line += transaction.text;
    if (!transaction.bytes.empty()) {
        line += "  ";
        line += trafficHex(transaction);
    }
    return line;
}

}  // namespace varnox::core
