#pragma once

#include <string>

#include "link/BoardIdentity.h"
#include "link/IdentityArea.h"

// The board cells the program reads and writes, each named once with what the board keeps
// there. The set-up record's parameter rows have their own table (SetupRecord); the cells
// the link's own operations need (firmware revision, fault code, identity area) are the
// link's, and are named here after it.
namespace varnox::core::cells {

// ---- the target board's status ---------------------------------------------------------------

// Internal fault codes: the fault now, the one before it, and the CO-CPU slot that raised it.
inline constexpr const char* currentFault = link::BoardIdentity::faultCodeCell;
inline constexpr const char* lastFault = "B8177";
inline constexpr const char* faultSlot = "B8175";
// Error codes of the board's communication network.
inline constexpr const char* currentCommError = "B8179";
inline constexpr const char* lastCommError = "B8178";
inline constexpr const char* firmwareRevision = link::BoardIdentity::firmwareRevisionCell;
// Addresses of the board on the K7100 network (the T6310 has a second one).
inline constexpr const char* networkAddress1 = "B8180";
inline constexpr const char* networkAddress2 = "B8191";
// The real-time clock of the T6310 and K7116: the year as its last two digits.
inline constexpr const char* clockHour = "B43012";
inline constexpr const char* clockMinute = "B43010";
inline constexpr const char* clockSecond = "B43008";
inline constexpr const char* clockMonth = "B43016";
inline constexpr const char* clockDay = "B43015";
inline constexpr const char* clockYear = "B43017";
// Byte `index` of the identity area a program dump stamps: the name, checksum, revision.
inline std::string identityByte(int index) {
    return "B" + std::to_string(link::IdentityArea::firstByte + index);
}
// The program's configuration, written by a dump and read back by an upload: the byte numbers
// the configuration file's positions 36, 39 and 40 go to.
inline constexpr int configurationByte36 = 8190;
inline constexpr int configurationByte39 = 8189;
inline constexpr int configurationByte40 = 8188;

// ---- which R6830 port the cable is on ------------------------------------------------------

// Reads 170 through the PROG PORT; the CAL PORT's cell reads 85.
inline constexpr const char* progPortIdentity = "B595";
inline constexpr const char* calPortIdentity = "B95";

// ---- alarms (the background poll's table, in its order) ------------------------------------

// Bit 4: PMT offset above +250, bit 5: below -250.
inline constexpr const char* pmtOffsetAlarms = "B34";
inline constexpr const char* timingSignalFail = "F18";
inline constexpr const char* pmtCalibrationError = "F38";
// Bit 4: excessive rejects, bit 5: PMT maintenance.
inline constexpr const char* machineAlarms = "B121";
// Bit k: pocket k + 1 rejects too often.
inline constexpr const char* badPocketAlarms = "W628";
inline constexpr const char* pmtCalibrating = "F34";

// ---- main display and PMT set-up -------------------------------------------------------------

inline constexpr const char* machineSpeed = "W580";
// Above 0 while the machine lets the PMT be calibrated; writing 1 to calibratePmt starts it.
inline constexpr const char* calibrationAllowed = "F42";
inline constexpr const char* calibratePmt = "F79";
// Writing 1 steps the PMT gain or the reject threshold by one.
inline constexpr const char* gainUp = "F75";
inline constexpr const char* gainDown = "F76";
inline constexpr const char* thresholdUp = "F77";
inline constexpr const char* thresholdDown = "F78";
// Writing 1 clears the PMT offset maintenance alarms.
inline constexpr const char* resetMaintAlarm = "B36.6";

// ---- shift data ---------------------------------------------------------------------------

// Held at 1 while the user holds the button down, 0 when it is let go.
inline constexpr const char* resetRejects = "B999.0";
inline constexpr const char* endOfShift = "F133";
// The live reject counter of pocket 0-11 (the set-up record uploads other cells).
inline std::string pocketRejects(int pocket) {
    return "W" + std::to_string(1050 + 2 * pocket);
}
// The shift "Transfer Data" closed last: the board moves the current shift there.
inline constexpr const char* lastShiftGood = "D1200";
inline constexpr const char* lastShiftRejected = "D1204";
// Its rejects of pocket 0-11.
inline std::string lastShiftPocketRejects(int pocket) {
    return "W" + std::to_string(1208 + 2 * pocket);
}

// ---- I/O states --------------------------------------------------------------------------

// 1 while the lamp draws current.
inline constexpr const char* lamp1Sensor = "F80";
inline constexpr const char* lamp2Sensor = "F81";
inline constexpr const char* analogInput0 = "W162";
inline constexpr const char* analogInput1 = "W164";
inline constexpr const char* analogOutput0 = "B166";
inline constexpr const char* analogOutput1 = "B167";
inline constexpr const char* resolverPosition = "W180";
inline constexpr const char* resolverRpm = "W182";
inline constexpr const char* resolverPeriod = "W184";
inline constexpr const char* resolverScaleFactor = "W186";
inline constexpr const char* resolverOffset = "W188";
// Bit j is the point j of its frame: timing channels, slots 0-0 and 0-2.
inline constexpr const char* timingInputs = "B170";
inline constexpr const char* slot00Points = "W100";
inline constexpr const char* slot02Points = "W120";

// ---- the K6816 DF1 link to the PLC -------------------------------------------------------

inline constexpr const char* df1Configuration = "B4023";
inline constexpr const char* df1Transmit = "B4021";
inline constexpr const char* df1PreviousTransmit = "B4022";
inline constexpr const char* df1Transaction = "W4016";
// 0 read, 1 write.
inline constexpr const char* df1ActiveCommand = "B4014";
inline constexpr const char* df1BytesReceived = "B4026";
// 0 command, 1 reply.
inline constexpr const char* df1CommandBit = "B4302.6";
// 0 when the link layer has no error; otherwise the STS and EXT STS codes tell it.
inline constexpr const char* df1LinkLayer = "B4303";
inline constexpr const char* df1Sts = "B4018";
inline constexpr const char* df1ExtSts = "B4019";
inline constexpr const char* df1TransactionReceived = "W4304";
// Not 0 while the R6800's DF1 driver is enabled.
inline constexpr const char* df1DriverEnabled = "F152";

}  // namespace varnox::core::cells
