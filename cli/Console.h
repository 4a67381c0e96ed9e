#pragma once

#include <string>

namespace varnox::cli {

// Exit statuses: 0 done; 1 the link, a file or the output failed; 2 a bad argument, or an
// entry a box refused.
constexpr int exitFailure = 1;
constexpr int exitRefused = 2;

// "varnox-cli: message" on standard error; returns `status`.
int fail(const std::string& message, int status);

// Writes the line to standard output at once, so that a reader that has gone shows now;
// false, with errno set, when the output failed.
bool printLine(std::string line);

// Call right after printLine failed. A reader that stopped reading (`watch B34 | head -1`)
// ends the command quietly; any other failure (a full disk) is reported.
int outputFailed();

}  // namespace varnox::cli
