// varnox-cli: reads, writes and watches board cells over the same link as the program.
#include <poll.h>
#include <unistd.h>
#include <QCoreApplication>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string_view>

#include "CliOptions.h"
#include "OverriddenPort.h"
#include "StreamTrace.h"
#include "core/ConsolePrompter.h"
#include "link/BoardAddress.h"
#include "link/RSComm.h"
#include "qtcore/QtSerialPort.h"

namespace {

using namespace varnox;

constexpr int exitLinkFailure = 1;
constexpr int exitRefused = 2;

// SIGINT and SIGTERM end a watch between two passes, so the board is released properly;
// the pause between passes waits on this pipe.
int interruptPipe[2] = {-1, -1};

void onInterrupt(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(interruptPipe[1], &byte, 1);
}

void installInterruptHandler() {
    if (::pipe(interruptPipe) != 0) return;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// True when interrupted before the interval passed.
bool interruptedWithin(int intervalMs) {
    pollfd fd{interruptPipe[0], POLLIN, 0};
    return ::poll(&fd, 1, intervalMs) > 0;
}

int fail(const std::string& message, int status) {
    std::cerr << "varnox-cli: " << message << '\n';
    return status;
}

// Writes the line to standard output at once, so that a reader that has gone shows now;
// false, with errno set, when the output failed.
bool printLine(std::string line) {
    line += '\n';
    std::string_view rest = line;
    while (!rest.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Call right after printLine failed. A reader that stopped reading (`watch B34 | head -1`)
// ends the command quietly; any other failure (a full disk) is reported.
int outputFailed() {
    const int error = errno;
    if (error == EPIPE) return 0;
    return fail(std::string("cannot write standard output: ") + std::strerror(error),
                exitLinkFailure);
}

// One value per address; empty when a read failed.
std::optional<std::vector<std::string>> readAll(link::RSComm& link,
                                                const std::vector<std::string>& addresses) {
    std::vector<std::string> values;
    for (const auto& address : addresses) {
        const std::string value = link.RawRead(address);
        if (value.empty()) {
            fail("cannot read " + address, exitLinkFailure);
            return std::nullopt;
        }
        values.push_back(value);
    }
    return values;
}

int runRead(link::RSComm& link, const cli::CliOptions& options) {
    const auto values = readAll(link, options.addresses);
    if (!values) return exitLinkFailure;
    for (const auto& value : *values) {
        if (!printLine(value)) return outputFailed();
    }
    return 0;
}

int runWrite(link::RSComm& link, const cli::CliOptions& options) {
    switch (link.RSWrite(options.addresses.front(), options.value)) {
        case link::RSComm::WriteResult::Written:
            return 0;
        case link::RSComm::WriteResult::Refused:
            return exitRefused;
        case link::RSComm::WriteResult::Failed:
            break;
    }
    return fail("cannot write " + options.addresses.front(), exitLinkFailure);
}

int runWatch(link::RSComm& link, const cli::CliOptions& options) {
    installInterruptHandler();
    for (long long pass = 0; !options.count || pass < *options.count; ++pass) {
        if (pass > 0 && interruptedWithin(options.intervalMs)) break;
        const auto values = readAll(link, options.addresses);
        if (!values) return exitLinkFailure;
        std::string line;
        for (const auto& value : *values) line += (line.empty() ? "" : " ") + value;
        if (!printLine(line)) return outputFailed();
    }
    return 0;
}

int runCommand(link::RSComm& link, const cli::CliOptions& options) {
    switch (options.command) {
        case cli::Command::Read:
            return runRead(link, options);
        case cli::Command::Write:
            return runWrite(link, options);
        case cli::Command::Watch:
            return runWatch(link, options);
    }
    return exitRefused;
}

// A port (or device) and a speed on the command line say all the settings file would, so
// the file is left alone and the program runs from a read-only folder.
std::optional<link::CommSettings> givenSettings(const cli::CliOptions& options) {
    if (!(options.port || options.device) || !options.baud) return std::nullopt;
    return link::CommSettings{options.port.value_or(1), std::to_string(*options.baud)};
}

}  // namespace

int main(int argc, char** argv) {
    // A closed standard output then fails the write instead of killing the program, so a
    // watch still releases the board.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    const auto parsed = cli::parseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* usage = std::get_if<cli::UsageError>(&parsed)) {
        std::cerr << "varnox-cli: " << usage->message << '\n' << cli::usageText;
        return exitRefused;
    }
    const auto& options = std::get<cli::CliOptions>(parsed);
    for (const auto& address : options.addresses) {
        if (!link::parseBoardAddress(address)) {
            return fail("not a board address: " + address, exitRefused);
        }
    }
    const std::filesystem::path folder =
        options.folder.value_or(QCoreApplication::applicationDirPath().toStdString());
    qtcore::QtSerialPort serial(folder);
    if (options.device) serial.setDeviceOverride(*options.device);
    cli::OverriddenPort overridden(serial, options.port, options.baud);
    core::ConsolePrompter prompter(std::cerr, std::cin, ::isatty(STDIN_FILENO) == 1);
    link::SteadyClock clock;
    link::NoEventPump events;
    link::RSComm rsComm(folder, prompter, clock, events);
    cli::StreamTrace trace(std::cerr, clock.now());
    if (options.trace) rsComm.setTraceSink(&trace);

    if (const auto settings = givenSettings(options)) {
        rsComm.OpenRSComm(serial, *settings);
    } else {
        rsComm.OpenRSComm(overridden);
    }
    if (!rsComm.OnlineMode) return fail("no link to the board", exitLinkFailure);
    const int status = runCommand(rsComm, options);
    rsComm.CloseRSComm();
    return status;
}
