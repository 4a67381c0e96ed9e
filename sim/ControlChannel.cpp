#include "ControlChannel.h"

#include <unistd.h>
#include <cerrno>

#include "WriteAll.h"

namespace varnox::sim {

ControlChannel::ControlChannel(BoardControl& control, int input, int output)
    : m_control(control), m_input(input), m_output(output) {}

void ControlChannel::readAvailable() {
    if (m_input < 0) return;
    const ssize_t got = ::read(m_input, m_chunk.data(), m_chunk.size());
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (got <= 0) {
        // End of input, or input that cannot be read: no more commands, the board serves on.
        m_input = -1;
        if (const auto last = m_lines.finish()) answer(*last);
        return;
    }
    for (const auto& line : m_lines.feed({m_chunk.data(), static_cast<std::size_t>(got)})) {
        answer(line);
    }
}

void ControlChannel::answer(const LineBuffer::Line& line) {
    if (line.tooLong) {
        write("error: line longer than " + std::to_string(longestLine) + " bytes\n");
        return;
    }
    write(m_control.execute(line.text));
}

// Unbuffered, so a script sees each answer as soon as it is given; if nobody reads them any
// more the answers are dropped.
void ControlChannel::write(const std::string& text) {
    writeAll(m_output, text.data(), text.size());
}

}  // namespace varnox::sim
