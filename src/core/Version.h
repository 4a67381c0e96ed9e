#pragma once

#include <string>

namespace varnox::core {

// The program's version as "major.minor.patch", from the build.
std::string versionNumber();

}  // namespace varnox::core
