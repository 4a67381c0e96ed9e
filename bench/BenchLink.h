#pragma once

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "link/Clock.h"
#include "link/Prompter.h"

namespace varnox::bench {

// Says Yes to a dump's question and OK to the rest; only a link failure's box is shown (and
// cancelled).
class YesPrompter final : public link::Prompter {
public:
    link::Answer ask(const link::Message& message) override {
        switch (message.buttons) {
            case link::Buttons::YesNoCancel:
                return link::Answer::Yes;
            case link::Buttons::Ok:
                return link::Answer::Ok;
            default:
                std::fprintf(stderr, "%s: %s\n", message.title.c_str(), message.text.c_str());
                return link::Answer::Cancel;
        }
    }
};

// The steady clock, keeping the fixed pauses apart so they can be left out of the figures.
class PauseCountingClock final : public link::Clock {
public:
    link::Duration now() const override { return m_clock.now(); }
    void wait(link::Duration interval) override {
        const auto start = std::chrono::steady_clock::now();
        m_clock.wait(interval);
        paused += std::chrono::steady_clock::now() - start;
    }
    std::chrono::steady_clock::duration paused{};

private:
    link::SteadyClock m_clock;
};

// The board's pseudo-terminal opened raw for a minimal loop of the bench's own; ends the
// bench when it cannot be opened.
inline int openRaw(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) std::exit(1);
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &tio);
    ::tcflush(fd, TCIFLUSH);
    return fd;
}

}  // namespace varnox::bench
