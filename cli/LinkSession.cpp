#include "LinkSession.h"

#include <unistd.h>

#include <QCoreApplication>
#include <iostream>
#include <optional>

#include "Console.h"
#include "SessionStatistics.h"
#include "core/CommSettingsFile.h"
#include "core/ReconnectWatch.h"

namespace varnox::cli {
core::Places programPlaces(const CliOptions& options) {
    if (options.folder) return core::Places::portable(*options.folder);
    return core::Places::forExecutableFolder(QCoreApplication::applicationDirPath().toStdString());
}

namespace {

// A port (or device) and a speed on the command line say all the settings file would, so
// the file is left alone and the program runs from a read-only folder.
std::optional<link::CommSettings> givenSettings(const CliOptions& options) {
    if (!(options.port || options.device) || !options.baud) return std::nullopt;
    return link::CommSettings{options.port.value_or(1), std::to_string(*options.baud)};
}

// The command as the journal names the writes it makes.
std::string journalSource(Command command) {
    switch (command) {
        case Command::Write:
            return "varnox-cli write";
        case Command::Download:
            return "varnox-cli download";
        case Command::Compare:
            return "varnox-cli compare";
        case Command::PlsOffset:
            return "varnox-cli pls offset";
        case Command::PlsSingle:
            return "varnox-cli pls single";
        case Command::PlsPulse:
            return "varnox-cli pls pulse";
        case Command::PlsClear:
            return "varnox-cli pls clear";
        case Command::ProgramDump:
            return "varnox-cli program dump";
        default:
            return "varnox-cli";
    }
}

}  // namespace

LinkSession::LinkSession(const CliOptions& options)
    : m_options(options),
      m_places(programPlaces(options)),
      m_serial(m_places.portsFolder()),
      m_overridden(m_serial, options.port, options.baud),
      m_console(std::cerr, std::cin, ::isatty(STDIN_FILENO) == 1),
      m_prompter(m_console),
      m_link(m_places.commSettingsFile(), m_prompter, m_clock),
      m_trace(std::cerr, m_clock.now()),
      m_decodedTrace(std::cerr, m_clock.now()),
      m_journal(core::Journal::fileIn(m_places.dataFolder())) {
    if (options.device) m_serial.setDeviceOverride(*options.device);
    // The board is written all the same; the user learns once that it went unrecorded.
    m_journal.onFailure(
        [](const std::string& reason) { std::cerr << "varnox-cli: " << reason << '\n'; });
    m_link.setWriteObserver(&m_journal);
    m_link.setDefaultWriteSource(journalSource(options.command));
    if (options.trace) {
        m_link.addTraceSink(options.traceDecoded ? static_cast<link::TraceSink*>(&m_decodedTrace)
                                                 : &m_trace);
    }
    // Retrying a vanished device is useless: the command fails at once and says why.
    m_link.setAskOnDeviceLoss(false);
}

LinkSession::~LinkSession() {
    close();
}

bool LinkSession::open() {
    m_statisticsKept = false;
    if (const auto settings = givenSettings(m_options)) {
        m_link.OpenRSComm(m_serial, *settings);
    } else {
        core::OpenRSComm(m_link, m_overridden);
    }
    if (m_link.OnlineMode) {
        m_lossTold = false;
        return true;
    }
    fail("no link to the board", exitFailure);
    return false;
}

// After the command's own message, once: why the board was lost.
void LinkSession::close() {
    if (const auto loss = core::lossOf(m_link, m_overridden); loss && !m_lossTold) {
        m_lossTold = true;
        fail("lost the board: " + loss->text(), exitFailure);
    }
    // The state the command left the link in, not the OFFLINE of the close.
    const core::LinkState state{m_link.OnlineMode, m_link.CommError};
    m_link.CloseRSComm();
    m_decodedTrace.flush();
    if (m_options.stats && !m_statisticsKept) {
        keepSessionStatistics(m_health.look(m_link.statistics(), state, m_overridden.settings()));
        m_statisticsKept = true;
    }
}

}  // namespace varnox::cli
