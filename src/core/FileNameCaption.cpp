/*
 * Brackets the title as given; an empty title gives "[]".
 */
#include "FileNameCaption.h"

namespace varnox::core {

std::string fileNameCaption(std::string_view fileTitle) {
    return "[" + std::string(fileTitle) + "]";
}

}  // namespace varnox::core
