#pragma once

#include <string>

namespace varnox::shell {

// The program's version as "major.minor.patch", from the build.
inline std::string versionNumber() {
    return std::to_string(VARNOX_VERSION_MAJOR) + "." + std::to_string(VARNOX_VERSION_MINOR) + "." +
           std::to_string(VARNOX_VERSION_PATCH);
}

}  // namespace varnox::shell
