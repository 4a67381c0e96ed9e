#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Board.h"

namespace varnox::sim {

// Text commands that change a running board from outside: cells, the cable, faults. Each
// command is a row of a table, so a machine model can add its own beside the built-in ones.
class BoardControl {
public:
    using Arguments = std::span<const std::string_view>;
    // The answer, one line, or several separated by '\n'.
    using Handler = std::function<std::string(Arguments)>;

    struct Command {
        // One word, or several for a family of commands ("fault silent").
        std::string name;
        // How the arguments look, for help and for the usage error.
        std::string arguments{};
        std::string help;
        std::size_t fewestArguments = 0;
        std::size_t mostArguments = std::numeric_limits<std::size_t>::max();
        Handler handler;
    };

    // Starts with set, get, cable, the fault commands, power and help.
    explicit BoardControl(Board& board);

    BoardControl(const BoardControl&) = delete;
    BoardControl& operator=(const BoardControl&) = delete;

    // Replaces a command of the same name; a new one is listed last by help.
    void add(Command command);

    // The answer to one line, every answer line ending in '\n'; an empty line gets none.
    std::string execute(const std::string& line);

private:
    void addCellCommands();
    void addFaultCommands();
    void addPowerCommands();
    const Command* find(const std::vector<std::string_view>& words) const;
    std::string unknown(const std::vector<std::string_view>& words) const;
    std::string help() const;

    Board& m_board;
    std::vector<Command> m_commands;
};

// The answer to a command given a value it cannot take: "error: bad value for cable: 'x'".
std::string badValue(std::string_view command, std::string_view value);

}  // namespace varnox::sim
