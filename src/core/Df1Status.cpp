/*
 * Turns the DF1 board's status numbers into the texts the link screen shows, by searching fixed
 * tables of value and text pairs. Configuration and transmit codes fall back to the decimal number
 * followed by "Unknown Status". Link layer errors look up the STS code, or the EXT STS code when
 * STS is F0, and fall back to the code in hexadecimal followed by "- Not Used". The tables are
 * searched by value, so the order of their rows does not matter, and no state is kept between
 * calls.
 */
#include "Df1Status.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <sstream>
#include <string_view>

namespace varnox::core {
namespace {

// One table entry: the status value and the whole text shown for it, the code in brackets
// included.
struct Row {
    std::int64_t value;
    const char* text;
};

constexpr Row configurationRows[] = {
    {1, "(1) Busy"},
    {2, "(2) Success"},
    {3, "(3) Invalid Parameter"},
    {4, "(4) Timeout - No Response"},
    {32, "(32) Hardware ACK Error"},
    {34, "(34) Invalid Slot ADD"},
};

// Uses the same values as configurationRows with other meanings, so each public function must
// search its own table.
constexpr Row transmitRows[] = {
    {1, "(1) Busy"},
    {2, "(2) Done"},
    {3, "(3) DLE NAK Received"},
    {4, "(4) DLE ENQ Timeout"},
    {5, "(5) No Response Timeout"},
    {6, "(6) Message Packet Error"},
};

// The STS value that means the real error is in EXT STS; df1LinkLayerError switches to extStsRows
// on it.
constexpr std::int64_t extendedSts = 0xF0;

// Holds only 01 to 08 and the multiples of 0x10; any other STS, for example 0x2C, falls back to
// "(2C) - Not Used".
constexpr Row stsRows[] = {
    {0x01, "(01) Not Used"},
    {0x02, "(02) Cannot Guarantee Delivery: Link Layer"},
    {0x03, "(03) Duplicate Token Holder Detected"},
    {0x04, "(04) Local Port is Disconnected"},
    {0x05, "(05) Application Layer Timed out waiting for a response"},
    {0x06, "(06) Duplicate Node Detected"},
    {0x07, "(07) Station is Off-Line"},
    {0x08, "(08) Hardware Fault"},
    {0x10, "(10) Illegal Command or Format"},
    {0x20, "(20) Host has a Problem and Will Not Communicate"},
    {0x30, "(30) Remote Node Host is Missing, Disconnected or Shut Down"},
    {0x40, "(40) Host Could Not Complete Function Due to Hardware Fault"},
    {0x50, "(50) Addressing Problem or Memory Protect Rungs"},
    {0x60, "(60) Function Disallowed due to Command Protection Selection"},
    {0x70, "(70) Processor is in Program Mode"},
    {0x80, "(80) Compatibility Mode File Missing or Communication Zone Problem"},
    {0x90, "(90) Remote Node Cannot Buffer Command"},
    {0xA0, "(A0) Not Used"},
    {0xB0, "(B0) Remote Node Problem Due to Download"},
    {0xC0, "(C0) Cannot Execute Command Due to Active IPBs"},
    {0xD0, "(D0) Not Used"},
    {0xE0, "(E0) Not Used"},
};

// Searched only when STS equals extendedSts; an EXT STS of 0x1C or above falls back to "(F0-1C) -
// Not Used" and the like.
constexpr Row extStsRows[] = {
    {0x00, "(F0-0) Not Used"},
    {0x01, "(F0-1) A Field has an Illegal Value"},
    {0x02, "(F0-2) Less Levels Specified in Address than Minimum for any Address"},
    {0x03, "(F0-3) More Levels Specified in Address than System Supports"},
    {0x04, "(F0-4) Symbol Not Found"},
    {0x05, "(F0-5) Symbol is of Improper Format"},
    {0x06, "(F0-6) Address Dosen't Point to Something Usable"},
    {0x07, "(F0-7) File is Wrong Size"},
    {0x08, "(F0-8) Cannot Complete Request, Situation has Changed since the Start of the Command"},
    {0x09, "(F0-9) Data or File is Too Large"},
    {0x0A, "(F0-A) Transaction Size plus Word Address is Too Large"},
    {0x0B, "(F0-B) Access Denied, Improper Privilege"},
    {0x0C, "(F0-C) Condition cannot be Generated - Resource is Not Available"},
    {0x0D, "(F0-D) Condition already exists - Resource is already available"},
    {0x0E, "(F0-E) Command Cannot be Executed"},
    {0x0F, "(F0-F) Histogram Overflow"},
    {0x10, "(F0-10) No Access"},
    {0x11, "(F0-11) Illegal Data Type"},
    {0x12, "(F0-12) Invalid Parameter or Invalid Data"},
    {0x13, "(F0-13) Address Reference exists to Deleted Area"},
    {0x14,
     "(F0-14) Command Execution Failure for unknown reason; Possible PLC-3 Histogram Overflow"},
    {0x15, "(F0-15) Data Conversion Error"},
    {0x16, "(F0-16) Scanner Not Able to Communicate with 1771 Rack Adapter"},
    {0x17, "(F0-17) Adapter cannot Communicate with module"},
    {0x18, "(F0-18) 1771 Module Response was not Valid"},
    {0x19, "(F0-19) Duplicate Label"},
    {0x1A, "(F0-1A) File is Open; Another Node Owns it"},
    {0x1B, "(F0-1B) Another Node is the Program Owner"},
};

// Takes the array by reference so N, and with it std::end, comes from the table itself; returns
// the first row whose value matches.
template <std::size_t N>
std::optional<std::string> lookUp(const Row (&rows)[N], std::int64_t value) {
    const auto row = std::find_if(std::begin(rows), std::end(rows),
                                  [value](const Row& r) { return r.value == value; });
    if (row == std::end(rows)) return std::nullopt;
    return row->text;
}

// Upper-case hexadecimal without leading zeros: 16 is "10", 11 is "B".
std::string hex(std::int64_t value) {
    std::ostringstream text;
    // The cast to unsigned makes a negative value print as its 64-bit two's complement (-1 as
    // "FFFFFFFFFFFFFFFF") rather than with a sign.
    text << std::uppercase << std::hex << static_cast<std::uint64_t>(value);
    return text.str();
}

// "(code)rest", built by appending: GCC 12 warns falsely about a literal plus a temporary.
std::string bracketed(const std::string& code, const char* rest) {
    std::string text = "(";
    text += code;
    text += ')';
    text += rest;
    return text;
}

std::string unknownStatus(std::int64_t value) {
    // Decimal, unlike the link layer codes: 7 gives "(7) Unknown Status".
    return bracketed(std::to_string(value), " Unknown Status");
}

}  // namespace

std::string df1ConfigurationStatus(std::int64_t value) {
    // value_or builds the fallback text on every call, also when a row is found; only the result
    // differs.
    return lookUp(configurationRows, value).value_or(unknownStatus(value));
}

std::string df1TransmitStatus(std::int64_t value) {
    return lookUp(transmitRows, value).value_or(unknownStatus(value));
}

std::string df1LinkLayerError(std::int64_t sts, std::int64_t extSts) {
    // Example: sts 0xF0 with extSts 0x1B gives "(F0-1B) Another Node is the Program Owner"; extSts
    // 0x2C gives "(F0-2C) - Not Used".
    if (sts == extendedSts) {
        return lookUp(extStsRows, extSts)
            .value_or(bracketed(std::string("F0-").append(hex(extSts)), " - Not Used"));
    }
    // Example: sts 0x10 gives "(10) Illegal Command or Format", 0x2C gives "(2C) - Not Used"; 0 is
    // in no table and gives "(0) - Not Used".
    return lookUp(stsRows, sts).value_or(bracketed(hex(sts), " - Not Used"));
}

}  // namespace varnox::core
