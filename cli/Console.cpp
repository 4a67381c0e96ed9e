/*
 * Reports command messages on standard error, and writes lines straight to standard output with
 * write(2), unbuffered. A failure therefore shows at the line that failed, and outputFailed can
 * read its errno.
 */
#include "Console.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string_view>

namespace varnox::cli {

int fail(const std::string& message, int status) {
    std::cerr << "varnox-cli: " << message << '\n';
    return status;
}

bool printLine(std::string line) {
    line += '\n';
    std::string_view rest = line;
    while (!rest.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, rest.data(), rest.size());
        // A write interrupted by a signal is retried, and a short write goes on with the rest of
        // the line.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

int outputFailed() {
    const int error = errno;
    if (error == EPIPE) return 0;
    return fail(std::string("cannot write standard output: ") + std::strerror(error), exitFailure);
}

}  // namespace varnox::cli
