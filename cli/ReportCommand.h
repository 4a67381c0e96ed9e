#pragma once

#include "CliOptions.h"

namespace varnox::cli {

// report: the printed report of a set-up file as a PDF file; no link, no display (the
// caller runs a QGuiApplication on the offscreen platform). Returns the exit status.
int runReport(const CliOptions& options);

}  // namespace varnox::cli
