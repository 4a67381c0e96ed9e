#pragma once

namespace varnox::cli {

// Runs the report program (varnox-cli-report, beside this executable or in the libexec folder
// of its installation) in place of this process with the same arguments, so that only the
// report loads Qt's GUI libraries. Returns only when it could not be started.
int execReportProgram(char** argv);

}  // namespace varnox::cli
