/*
 * Builds the version number from the three build-time version values, and the GNU-style
 * `--version` text that puts the program name and version above the licence lines.
 */
#include "Version.h"

namespace varnox::core {

std::string versionNumber() {
    return std::to_string(VARNOX_VERSION_MAJOR) + "." + std::to_string(VARNOX_VERSION_MINOR) + "." +
           std::to_string(VARNOX_VERSION_PATCH);
}

std::string versionText(const std::string& program) {
    // Each line of the text ends in a newline, including the last.
    return program + " (VARNOX) " + versionNumber() +
           "\n"
           "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace varnox::core
