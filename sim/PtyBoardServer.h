#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Board.h"
#include "ByteLog.h"
#include "StopSignals.h"

namespace varnox::sim {

class ControlChannel;

// Serves a Board on a pseudo-terminal, so the PC program opens the board like a serial port.
// It keeps its own handle on the terminal side open, so clients may open and close the
// device as often as they like without the board seeing a hang-up.
class PtyBoardServer {
public:
    // With a baud rate each byte costs 10 bits of wire time each way; without, answers go
    // out as fast as the pseudo-terminal takes them.
    PtyBoardServer(Board& board, std::optional<int> baud, ByteLog* log);
    ~PtyBoardServer();

    PtyBoardServer(const PtyBoardServer&) = delete;
    PtyBoardServer& operator=(const PtyBoardServer&) = delete;

    bool open(std::string& error);
    // The device goes away, as a USB adapter pulled out: the terminal is closed, so a client's
    // open port sees its device gone and the device path disappears. False when it was
    // unplugged already.
    bool unplug();
    bool plugged() const { return m_master >= 0; }
    // A new pseudo-terminal, as the adapter plugged in again; its path may differ from the
    // last one. False when it is plugged in already or the terminal cannot be made (`error`).
    bool replug(std::string& error);
    // The device clients open, e.g. /dev/pts/4.
    const std::string& devicePath() const { return m_devicePath; }

    // Commands to carry out between bytes while serving; none by default. Not owned.
    void setControl(ControlChannel* control) { m_control = control; }

    // Answers bytes, and commands, until a stop signal arrives; false, with `error`, if the
    // terminal fails.
    bool serve(const StopSignals& signals, std::string& error);

private:
    bool readTerminal(short events, std::string& error);
    void handle(const std::uint8_t* bytes, std::size_t count);
    void handleFast(const std::uint8_t* bytes, std::size_t count);
    void handlePaced(std::uint8_t byte);
    void send();
    void logAnswers(std::size_t first);

    Board& m_board;
    link::Duration m_byteTime{0};
    ByteLog* m_log;
    ControlChannel* m_control = nullptr;
    int m_master = -1;
    int m_slave = -1;
    std::string m_devicePath;
    // When the line back to the PC is next free, on CLOCK_MONOTONIC.
    link::Duration m_lineFree{0};
    std::array<std::uint8_t, 4096> m_input{};
    std::vector<std::uint8_t> m_answers;
};

}  // namespace varnox::sim
