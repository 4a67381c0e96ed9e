#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "BoardFaults.h"
#include "Cable.h"
#include "Machine.h"
#include "Presets.h"

namespace varnox::sim {

// What varnox-board was asked to be, from its command line.
struct BoardOptions {
    static constexpr const char* usage =
        "usage: varnox-board [--com N --folder DIR] [--set ADDR=VALUE]... [--preset FILE] "
        "[--cable prog|cal] [--log FILE|-] [--baud 9600|19200] [--silent] [--silent-after N] "
        "[--wrong-echo N] [--attention-reply BYTE] [--reply-delay MS] [--control] [--machine] "
        "[--machine-speed CPM] [--pls COMMAND]...\n       varnox-board --help | --version";

    std::optional<int> comPort;
    std::filesystem::path folder;
    Presets presets;
    Cable cable = Cable::Prog;
    std::optional<std::string> logFile;  // "-" is standard error
    std::optional<int> baud;             // none: as fast as the pseudo-terminal goes
    BoardFaults faults;
    // Commands from standard input change the board while it serves.
    bool control = false;
    // The machine runs from the start; either way "machine start" runs it later.
    bool machine = false;
    int machineSpeed = Machine::defaultSpeed;
    // Limit-switch control commands (the words after "pls") to run at start, in order.
    std::vector<std::string> plsCommands;
    bool help = false;
    bool version = false;

    // The arguments after the program name; on failure `error` says which one is wrong.
    static std::optional<BoardOptions> parse(const std::vector<std::string>& args,
                                             std::string& error);
};

}  // namespace varnox::sim
