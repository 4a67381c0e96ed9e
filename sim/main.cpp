// varnox-board: the simulated controller board on a pseudo-terminal.
#include <unistd.h>
#include <cstdio>
#include <iostream>
#include <memory>

#include "Board.h"
#include "BoardClock.h"
#include "BoardControl.h"
#include "BoardOptions.h"
#include "ByteLog.h"
#include "ComPortLink.h"
#include "ControlChannel.h"
#include "Df1Link.h"
#include "IdentityCells.h"
#include "LimitSwitch.h"
#include "LimitSwitchCommands.h"
#include "Machine.h"
#include "MachineCommands.h"
#include "PlugCommands.h"
#include "PtyBoardServer.h"
#include "StopSignals.h"
#include "core/Version.h"

using namespace varnox::sim;

namespace {

constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

std::FILE* openLog(const std::string& name) {
    if (name == "-") return stderr;
    return std::fopen(name.c_str(), "w");
}

int fail(const std::string& message) {
    std::cerr << "varnox-board: " << message << '\n';
    return exitFailure;
}

int run(const BoardOptions& options) {
    Board board;
    presetIdentity(board.memory());
    // The running machine reports to its PLC over a working DF1 link.
    if (options.machine) Df1Link::presetWorkingLink(board.memory());
    options.presets.applyTo(board.memory());
    board.setCable(options.cable);
    board.faults() = options.faults;
    board.keepPowerOnState();

    std::unique_ptr<ByteLog> log;
    if (options.logFile) {
        std::FILE* file = openLog(*options.logFile);
        if (file == nullptr) return fail(*options.logFile + ": cannot be written");
        log = std::make_unique<ByteLog>(file);
    }

    const StopSignals signals;
    PtyBoardServer server(board, options.baud, log.get());
    std::string error;
    if (!server.open(error)) return fail(error);
    std::unique_ptr<ComPortLink> link;
    if (options.comPort) {
        link = ComPortLink::create(options.folder, *options.comPort, server.devicePath(), error);
        if (!link) return fail(error);
    }
    // Until it first starts, the machine leaves the board a plain memory board.
    const varnox::link::SteadyClock clock;
    LimitSwitch pls(board, clock);
    if (log) pls.setEventLog([&log](const std::string& event) { log->event("pls " + event); });
    Machine machine(board, clock);
    machine.setSpeed(options.machineSpeed);
    // The machine turns the resolver from when it starts or stops; a speed set with --pls or
    // "pls set speed=" holds until then.
    Df1Link df1(board, clock);
    const BoardClock boardClock(board, clock);
    machine.setDrive([&pls, &df1](int rpm) {
        pls.setSpeed(rpm);
        df1.setTraffic(rpm > 0);
    });
    if (options.machine) machine.start();
    // Without --control standard input is left alone.
    BoardControl control(board);
    addAlarmCommands(control, board);
    addIdentityCommands(control, board);
    addMachineCommands(control, machine, board);
    addLimitSwitchCommands(control, pls);
    addDf1Commands(control, df1);
    addPlugCommands(control, server, link.get());
    // Checked when the options were read, so each is answered "ok".
    for (const std::string& command : options.plsCommands) control.execute("pls " + command);
    ControlChannel channel(control, STDIN_FILENO, STDOUT_FILENO);
    if (options.control) server.setControl(&channel);
    // Flushed before any answer, which goes to the descriptor itself.
    std::cout << "ready " << server.devicePath() << std::endl;
    return server.serve(signals, error) ? 0 : fail(error);
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = BoardOptions::parse({argv + 1, argv + argc}, error);
    if (!options) {
        std::cerr << "varnox-board: " << error << '\n' << BoardOptions::usage << '\n';
        return exitUsage;
    }
    if (options->help) {
        std::cout << BoardOptions::usage << '\n';
        return 0;
    }
    if (options->version) {
        std::cout << varnox::core::versionText("varnox-board");
        return 0;
    }
    return run(*options);
}
