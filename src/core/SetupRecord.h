#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace varnox::core {

// The last parameter row of a set-up record.
inline constexpr int LastParam = 77;
inline constexpr int ParamCount = LastParam + 1;

// A machine's complete set-up: the parameter rows (a board address and a value each), the
// limit switch's configuration and the 16 channel setpoints. Field order is file order.
struct SetupRecord {
    std::string VersionTag;
    std::vector<std::string> ParamAddress;
    std::vector<std::int32_t> ParamValue;
    std::int16_t ChannelCount = 0;
    std::int16_t ScaleFactor = 0;
    std::int16_t PlsOffset = 0;
    std::int16_t PlsProgram = 0;
    std::array<std::int16_t, 8> Advance{};
    // ON position of channels 0-7, then OFF position of channels 0-7.
    std::array<std::int16_t, 16> Setpoint{};

    bool operator==(const SetupRecord&) const = default;
};

// The board address of a parameter row of the built-in record ("B53" for row 55).
const std::string& parameterAddress(int row);

// "VARNOX_R" + major.minor.revision of this build.
std::string ProgramVersionTag();

// The built-in defaults: every row's address and default value, the limit-switch defaults
// and this build's version tag.
SetupRecord defaultSetupRecord();

// Whether `current` has changes worth the save question against `saved`: any value, the
// limit switch's configuration or setpoints, or a version tag other than this build's.
// Addresses are not compared.
bool setupChanged(const SetupRecord& current, const SetupRecord& saved);

}  // namespace varnox::core
