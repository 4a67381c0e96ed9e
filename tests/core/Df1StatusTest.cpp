/*
 * Checks the text that the three DF1 status decoders give for each code: configuration status,
 * transmit status, and link-layer errors split into STS and EXT STS. Each helper wraps one decoder
 * call in a Case with the table's name and the text it must give. One loop then runs every row and
 * every unknown value, and a failure names the table it came from. The expected strings fix each
 * table's number format: decimal for the first two, hexadecimal for the link layer.
 */
#include "core/Df1Status.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace varnox::core {
namespace {

// One check. The decoder call is held in a lambda so that it runs inside the loop, where a
// mismatch can be labelled with table.
struct Case {
    const char* table;
    std::function<std::string()> decode;
    const char* expected;
};

// Each helper captures the value by copy, so the lambda stays valid after the helper returns and
// the array is built.
Case configuration(std::int64_t value, const char* expected) {
    return {"configuration", [value] { return df1ConfigurationStatus(value); }, expected};
}

Case transmit(std::int64_t value, const char* expected) {
    return {"transmit", [value] { return df1TransmitStatus(value); }, expected};
}

// STS is decoded with EXT STS fixed at 0x1B, a value the EXT STS table does hold. A decoder that
// consulted EXT STS for an STS other than F0 would therefore give that row's text and fail these
// cases.
Case sts(std::int64_t value, const char* expected) {
    return {"STS", [value] { return df1LinkLayerError(value, 0x1B); }, expected};
}

// STS is fixed at 0xF0, the only STS under which EXT STS is read. The text prints F0, a dash, and
// EXT STS in hexadecimal without leading zeros, so 10 gives "F0-A" and 16 gives "F0-10".
Case extSts(std::int64_t value, const char* expected) {
    return {"EXT STS", [value] { return df1LinkLayerError(0xF0, value); }, expected};
}

// Every row of every table, written out as the technician reads it, and the texts for
// values the tables do not hold.
TEST(Df1Status, DecodesEveryRowAndNamesUnknownValues) {
    // Known STS rows print two hex digits with a leading zero: 1 gives "(01)" and 16 gives "(10)".
    // Those rows are 1 to 8 and the multiples of 16 from 16 to 224. Any other STS prints bare hex
    // plus " - Not Used", so 44 gives "(2C) - Not Used". The same form serves EXT STS values from
    // 28 (1CH) upward.
    const Case cases[] = {
        configuration(1, "(1) Busy"),
        configuration(2, "(2) Success"),
        configuration(3, "(3) Invalid Parameter"),
        configuration(4, "(4) Timeout - No Response"),
        configuration(32, "(32) Hardware ACK Error"),
        configuration(34, "(34) Invalid Slot ADD"),
        configuration(0, "(0) Unknown Status"),
        configuration(7, "(7) Unknown Status"),
        configuration(33, "(33) Unknown Status"),
        configuration(255, "(255) Unknown Status"),

        transmit(1, "(1) Busy"),
        transmit(2, "(2) Done"),
        transmit(3, "(3) DLE NAK Received"),
        transmit(4, "(4) DLE ENQ Timeout"),
        transmit(5, "(5) No Response Timeout"),
        transmit(6, "(6) Message Packet Error"),
        transmit(0, "(0) Unknown Status"),
        transmit(7, "(7) Unknown Status"),
        transmit(200, "(200) Unknown Status"),

        sts(1, "(01) Not Used"),
        sts(2, "(02) Cannot Guarantee Delivery: Link Layer"),
        sts(3, "(03) Duplicate Token Holder Detected"),
        sts(4, "(04) Local Port is Disconnected"),
        sts(5, "(05) Application Layer Timed out waiting for a response"),
        sts(6, "(06) Duplicate Node Detected"),
        sts(7, "(07) Station is Off-Line"),
        sts(8, "(08) Hardware Fault"),
        sts(16, "(10) Illegal Command or Format"),
        sts(32, "(20) Host has a Problem and Will Not Communicate"),
        sts(48, "(30) Remote Node Host is Missing, Disconnected or Shut Down"),
        sts(64, "(40) Host Could Not Complete Function Due to Hardware Fault"),
        sts(80, "(50) Addressing Problem or Memory Protect Rungs"),
        sts(96, "(60) Function Disallowed due to Command Protection Selection"),
        sts(112, "(70) Processor is in Program Mode"),
        sts(128, "(80) Compatibility Mode File Missing or Communication Zone Problem"),
        sts(144, "(90) Remote Node Cannot Buffer Command"),
        sts(160, "(A0) Not Used"),
        sts(176, "(B0) Remote Node Problem Due to Download"),
        sts(192, "(C0) Cannot Execute Command Due to Active IPBs"),
        sts(208, "(D0) Not Used"),
        sts(224, "(E0) Not Used"),
        // Other codes in hexadecimal without leading zeros, whatever EXT STS says.
        sts(0, "(0) - Not Used"),
        sts(9, "(9) - Not Used"),
        sts(44, "(2C) - Not Used"),
        sts(241, "(F1) - Not Used"),
        sts(255, "(FF) - Not Used"),

        extSts(0, "(F0-0) Not Used"),
        extSts(1, "(F0-1) A Field has an Illegal Value"),
        extSts(2, "(F0-2) Less Levels Specified in Address than Minimum for any Address"),
        extSts(3, "(F0-3) More Levels Specified in Address than System Supports"),
        extSts(4, "(F0-4) Symbol Not Found"),
        extSts(5, "(F0-5) Symbol is of Improper Format"),
        extSts(6, "(F0-6) Address Dosen't Point to Something Usable"),
        extSts(7, "(F0-7) File is Wrong Size"),
        extSts(8,
               "(F0-8) Cannot Complete Request, Situation has Changed since the Start of the "
               "Command"),
        extSts(9, "(F0-9) Data or File is Too Large"),
        extSts(10, "(F0-A) Transaction Size plus Word Address is Too Large"),
        extSts(11, "(F0-B) Access Denied, Improper Privilege"),
        extSts(12, "(F0-C) Condition cannot be Generated - Resource is Not Available"),
        extSts(13, "(F0-D) Condition already exists - Resource is already available"),
        extSts(14, "(F0-E) Command Cannot be Executed"),
        extSts(15, "(F0-F) Histogram Overflow"),
        extSts(16, "(F0-10) No Access"),
        extSts(17, "(F0-11) Illegal Data Type"),
        extSts(18, "(F0-12) Invalid Parameter or Invalid Data"),
        extSts(19, "(F0-13) Address Reference exists to Deleted Area"),
        extSts(20,
               "(F0-14) Command Execution Failure for unknown reason; Possible PLC-3 Histogram "
               "Overflow"),
        extSts(21, "(F0-15) Data Conversion Error"),
        extSts(22, "(F0-16) Scanner Not Able to Communicate with 1771 Rack Adapter"),
        extSts(23, "(F0-17) Adapter cannot Communicate with module"),
        extSts(24, "(F0-18) 1771 Module Response was not Valid"),
        extSts(25, "(F0-19) Duplicate Label"),
        extSts(26, "(F0-1A) File is Open; Another Node Owns it"),
        extSts(27, "(F0-1B) Another Node is the Program Owner"),
        extSts(28, "(F0-1C) - Not Used"),
        extSts(40, "(F0-28) - Not Used"),
        extSts(255, "(F0-FF) - Not Used"),
    };
    // Calling decode here, not when the array is built, means a decoder that fails still lets the
    // other rows be checked.
    for (const Case& c : cases) {
        EXPECT_EQ(c.decode(), c.expected) << c.table << " table";
    }
}

}  // namespace
}  // namespace varnox::core
