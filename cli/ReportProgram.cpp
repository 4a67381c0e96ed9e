/*
 * Finds varnox-cli-report from /proc/self/exe, the path of the running executable, and replaces
 * this process with it through execv, passing the arguments unchanged. The first executable
 * candidate wins: the one beside this program, then ../libexec/varnox from its folder.
 */
#include "ReportProgram.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "Console.h"

namespace varnox::cli {
namespace {

constexpr const char* reportProgramName = "varnox-cli-report";

// Beside this executable in a build or portable folder; in <prefix>/libexec/varnox when
// installed. Nothing when neither holds it.
std::optional<std::filesystem::path> reportProgram() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without a readable /proc/self/exe no candidate can be formed, so the program counts as not
    // found.
    if (error) return std::nullopt;
    const auto folder = self.parent_path();
    for (const auto& candidate :
         {folder / reportProgramName, folder / ".." / "libexec" / "varnox" / reportProgramName}) {
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

}  // namespace

int execReportProgram(char** argv) {
    const auto program = reportProgram();
    if (!program) {
        return fail(std::string("cannot find the report program ") + reportProgramName,
                    exitFailure);
    }
    ::execv(program->c_str(), argv);
    // execv returns only when it failed, leaving errno set for the message.
    return fail(
        "cannot start the report program " + program->string() + ": " + std::strerror(errno),
        exitFailure);
}

}  // namespace varnox::cli
