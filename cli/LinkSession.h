#pragma once

#include "CliOptions.h"
#include "DecodedTrace.h"
#include "NotingPrompter.h"
#include "OverriddenPort.h"
#include "StreamTrace.h"
#include "core/ConsolePrompter.h"
#include "core/Journal.h"
#include "core/LinkHealth.h"
#include "core/Places.h"
#include "link/EventPump.h"
#include "link/RSComm.h"
#include "qtcore/QtSerialPort.h"

namespace varnox::cli {

// Where the settings and the port table are: the folder given by --folder (a portable
// program folder), else the layout the program was started in.
core::Places programPlaces(const CliOptions& options);

// The link to the board as the command line sets it up: the port and speed given, or those
// of the program's settings file; the boxes on standard error; the wire traced
// there on request; every write journalled as this command's. The board is released and the port
// closed when the session ends.
class LinkSession {
public:
    explicit LinkSession(const CliOptions& options);
    ~LinkSession();
    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;

    // Opens the port and probes the board; false, with the reason on standard error, when
    // there is no link.
    bool open();
    // Releases the board and closes the port (also done at the end of the session); a board
    // lost on the way is named on standard error ("lost the board: adapter ... unplugged").
    // A command that goes on after a loss (a long log) can watch for the board with
    // core::ReconnectWatch on link() and port(), then open() again. With --stats, keeps the
    // link's counts for the end of the command.
    void close();

    link::RSComm& link() { return m_link; }
    NotingPrompter& prompter() { return m_prompter; }
    link::EventPump& events() { return m_events; }
    // The port as the session opens it.
    link::SerialPort& port() { return m_overridden; }
    // The device the port stands for (the port table's, or --device).
    std::filesystem::path device() const { return m_serial.device(); }
    const core::Places& places() const { return m_places; }

private:
    const CliOptions& m_options;
    core::Places m_places;
    qtcore::QtSerialPort m_serial;
    OverriddenPort m_overridden;
    core::ConsolePrompter m_console;
    NotingPrompter m_prompter;
    link::SteadyClock m_clock;
    link::NoEventPump m_events;
    link::RSComm m_link;
    StreamTrace m_trace;
    DecodedTrace m_decodedTrace;
    core::Journal m_journal;
    bool m_lossTold = false;
    core::LinkHealth m_health{m_clock};
    // Kept by the first close after an open; a second close finds the link OFFLINE already.
    bool m_statisticsKept = false;
};

}  // namespace varnox::cli
