#include "Version.h"

namespace varnox::core {

std::string versionNumber() {
    return std::to_string(VARNOX_VERSION_MAJOR) + "." + std::to_string(VARNOX_VERSION_MINOR) + "." +
           std::to_string(VARNOX_VERSION_PATCH);
}

}  // namespace varnox::core
