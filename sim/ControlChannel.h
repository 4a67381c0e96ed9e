#pragma once

#include <array>
#include <string>

#include "BoardControl.h"
#include "LineBuffer.h"

namespace varnox::sim {

// BoardControl fed from a file descriptor (varnox-board's standard input), a command a line,
// each answer written to another descriptor at once. Reading waits for the caller's poll, so
// the server watches the board's terminal and its commands in one ppoll().
class ControlChannel {
public:
    static constexpr std::size_t longestLine = 4096;

    // Neither descriptor is owned.
    ControlChannel(BoardControl& control, int input, int output);

    // The descriptor to poll for commands; -1 once the input has ended, which poll() skips.
    int input() const { return m_input; }

    // Reads once, so call it only when poll() says the input is ready, and answers every line
    // that completes.
    void readAvailable();

private:
    void answer(const LineBuffer::Line& line);
    void write(const std::string& text);

    BoardControl& m_control;
    int m_input;
    int m_output;
    LineBuffer m_lines{longestLine};
    std::array<char, 4096> m_chunk{};
};

}  // namespace varnox::sim
