#pragma once

#include <string>

namespace varnox::core {

// The program's version as "major.minor.patch", from the build.
std::string versionNumber();

// What `--version` prints for `program`: its name and version, then the licence, GNU style.
std::string versionText(const std::string& program);

}  // namespace varnox::core
