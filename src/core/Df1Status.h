#pragma once

#include <cstdint>
#include <string>

namespace varnox::core {

// The K6816 DF1 board's status cells as the DF1 link screen shows them. A value missing from
// a table is shown with its number.

// The configuration status (cells::df1Configuration): "(2) Success", "(7) Unknown Status".
std::string df1ConfigurationStatus(std::int64_t value);

// A transmit data status (cells::df1Transmit, df1PreviousTransmit): "(2) Done".
std::string df1TransmitStatus(std::int64_t value);

// What the link layer status box shows while cells::df1LinkLayer reads 0.
inline constexpr const char* df1LinkLayerSuccess = "(00) Success - No Error";

// The Allen-Bradley DF1 error of a link layer status other than 0: the STS code and, when STS is
// F0, the EXT STS code, in hexadecimal: "(10) Illegal Command or Format",
// "(F0-1B) Another Node is the Program Owner", "(2C) - Not Used".
std::string df1LinkLayerError(std::int64_t sts, std::int64_t extSts);

}  // namespace varnox::core
