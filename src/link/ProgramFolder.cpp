/*
 * Looks up file and folder names without regard to case: an exact match on disk is used first,
 * then a search of the folder's entries, then the path as given.
 */
#include "ProgramFolder.h"

#include <system_error>

#include "Text.h"

namespace varnox::link {

std::filesystem::path childNoCase(const std::filesystem::path& parent, std::string_view name) {
    std::error_code error;
    const std::filesystem::path exact = parent / name;
    // symlink_status makes a link count as present even when its target is missing.
    if (std::filesystem::exists(std::filesystem::symlink_status(exact, error))) return exact;
    // A folder that cannot be listed, or an error while listing, ends the search quietly and falls
    // back to the exact path.
    for (std::filesystem::directory_iterator it(parent, error), end; !error && it != end;
         it.increment(error)) {
        if (equalNoCase(it->path().filename().string(), name)) return it->path();
    }
    return exact;
}

std::filesystem::path supportFolder(const std::filesystem::path& programFolder) {
    return childNoCase(programFolder, "Support");
}

}  // namespace varnox::link
