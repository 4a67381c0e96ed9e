#pragma once

#include <string>
#include <string_view>

#include "TrafficTransaction.h"

namespace varnox::core {

// The bytes of a transaction as hex with their direction: "->FF <-55".
std::string trafficHex(const TrafficTransaction& transaction);

// Seconds from `origin` with milliseconds: "12.345".
std::string trafficSeconds(link::Duration at, link::Duration origin);

// One line of saved or printed traffic: the time text given, the kind, the decoded text and
// the bytes, separated by two blanks; no line end.
std::string trafficLine(const TrafficTransaction& transaction, std::string_view time);

}  // namespace varnox::core
