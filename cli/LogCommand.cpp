#include "LogCommand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <variant>

#include "Console.h"
#include "Interrupt.h"
#include "LinkSession.h"
#include "SetupFileInput.h"
#include "core/ReconnectWatch.h"
#include "core/SetupDocument.h"
#include "core/TrendCsv.h"
#include "core/TrendSampler.h"
#include "core/Version.h"

namespace varnox::cli {
namespace {

using std::chrono::milliseconds;

// Where the lines go: each is handed to the system with one write as soon as it is whole, so
// a crash or a pulled cable loses at most the line being written.
class LogOutput {
public:
    // Standard output, or a file that does not exist yet (a log never replaces one), a FIFO
    // or a device; nothing, with the reason, when it cannot be opened.
    static std::variant<LogOutput, std::string> open(
        const std::optional<std::filesystem::path>& csv);

    LogOutput(LogOutput&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    LogOutput(const LogOutput&) = delete;
    LogOutput& operator=(const LogOutput&) = delete;
    LogOutput& operator=(LogOutput&&) = delete;
    ~LogOutput() {
        if (m_fd > STDOUT_FILENO) ::close(m_fd);
    }

    // False, with errno set, when the output failed.
    bool write(std::string_view text) const {
        while (!text.empty()) {
            const ssize_t written = ::write(m_fd, text.data(), text.size());
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            text.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }

private:
    explicit LogOutput(int fd) : m_fd(fd) {}
    static std::variant<LogOutput, std::string> openExisting(const std::filesystem::path& file);

    int m_fd;
};

std::variant<LogOutput, std::string> LogOutput::open(
    const std::optional<std::filesystem::path>& csv) {
    if (!csv || *csv == "-") return LogOutput(STDOUT_FILENO);
    const int fd = ::open(csv->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return LogOutput(fd);
    if (errno != EEXIST) return "cannot write " + csv->string() + ": " + std::strerror(errno);
    return openExisting(*csv);
}

// A FIFO nobody reads from is refused at once instead of waited on.
std::variant<LogOutput, std::string> LogOutput::openExisting(const std::filesystem::path& file) {
    struct stat info {};
    const bool stream =
        ::stat(file.c_str(), &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode));
    if (!stream) {
        return file.string() + " exists: a log is written to a new file and never replaces one";
    }
    const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "cannot write " + file.string() + ": " + std::strerror(errno);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return LogOutput(fd);
}

std::string secondsText(int ms) {
    return core::trendValueText(ms / 1000.0) + " s";
}

// "# board: ident DEMO, checksum 1A2BH, revision 3, firmware 17".
std::string boardLine(link::RSComm& link) {
    const link::IdentityArea area = link.ReadIdentityArea();
    if (!area.complete()) return "# board: identity not read\n";
    return "# board: ident " + area.printableIdent() + ", checksum " + area.checksumText() +
           ", revision " + area.revisionText() + ", firmware " +
           std::to_string(link.FirmwareRev()) + "\n";
}

std::string portLine(LinkSession& session) {
    const link::SerialPort& port = session.port();
    const std::string device = session.device().string();
    return "# port: " + std::to_string(port.portNumber()) +
           (device.empty() ? std::string() : " (" + device + ")") + ", " + port.settings() + "\n";
}

std::string cellsLine(const std::vector<core::TrendCell>& cells) {
    std::string line = "# cells:";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const core::TrendCell& cell = cells[i];
        line += i == 0 ? " " : "; ";
        // A cell typed by address is named after it already.
        if (cell.key == cell.address) {
            line += cell.caption();
            continue;
        }
        const bool rate = cell.measure == core::TrendMeasure::RatePerMinute;
        line += cell.key + " = " + cell.caption() + (rate ? " from the growth of " : " from ") +
                cell.address;
    }
    return line + "\n";
}

std::string header(LinkSession& session, const CliOptions& options,
                   const std::vector<core::TrendCell>& cells, const std::string& setupLine) {
    return "# varnox-cli " + core::versionNumber() + " log, started " +
           core::utcTimeText(
               std::chrono::time_point_cast<milliseconds>(std::chrono::system_clock::now())) +
           ", a sample every " + secondsText(options.intervalMs) + "\n" + portLine(session) +
           boardLine(session.link()) + setupLine + cellsLine(cells) + core::trendCsvHeader(cells);
}

// "# set-up file: PATH (VARNOX_R1.2.4)", or nothing without --setup; none when it is unusable.
std::optional<std::string> setupLine(const CliOptions& options) {
    if (!options.setup) return std::string();
    core::SetupDocument document;
    if (!openSetupFile(document, *options.setup)) return std::nullopt;
    return "# set-up file: " + options.setup->string() + " (" + document.CurrentSetup().VersionTag +
           ")\n";
}

std::vector<core::TrendCell> cellsOf(const CliOptions& options) {
    std::vector<core::TrendCell> cells;
    for (const std::string& text : options.cells) cells.push_back(*core::trendCell(text));
    return cells;
}

// Call right after a write failed. A reader that went (`log cpm ... | head`) ends the log
// quietly; any other failure (a full disk) is reported.
int outputFailed(const CliOptions& options) {
    const int error = errno;
    if (error == EPIPE) return 0;
    const std::string name =
        options.csv && *options.csv != "-" ? options.csv->string() : "standard output";
    return fail("cannot write " + name + ": " + std::strerror(error), exitFailure);
}

// The link failed on the way: the board is looked for after each pass (the device at most
// once a second, a quiet probe once it is there) and the session opened again when it
// answers; until then the passes write empty fields and nothing is printed again.
void reopenWhenBack(LinkSession& session, core::ReconnectWatch& watch) {
    if (session.link().OnlineMode && !session.link().CommError) return;
    if (!watch.watching()) {
        session.close();
        watch.start();
    }
    if (watch.look(session.link(), session.port()) == core::ReconnectWatch::Look::Answered) {
        session.open();
    }
}

int logPasses(LinkSession& session, const CliOptions& options, const LogOutput& output,
              const std::vector<core::TrendCell>& cells) {
    core::TrendRecord nothingKept(1);
    core::TrendSampler sampler(session.link(), nothingKept, [] {
        return std::chrono::time_point_cast<milliseconds>(std::chrono::system_clock::now());
    });
    sampler.setCells(cells);
    sampler.setInterval(milliseconds(options.intervalMs));
    sampler.restart();
    const link::Clock& clock = session.link().clock();
    core::ReconnectWatch watch(clock);
    const link::Duration end =
        options.durationSeconds
            ? clock.now() + std::chrono::duration_cast<link::Duration>(
                                std::chrono::duration<double>(*options.durationSeconds))
            : link::Duration::max();
    while (!interrupted()) {
        const core::SamplerStep step = sampler.step();
        if (step.passEnded) {
            if (!output.write(core::trendCsvRow(sampler.lastPassTime(), sampler.lastPass()))) {
                return outputFailed(options);
            }
            reopenWhenBack(session, watch);
        }
        if (step.wait <= link::Duration{}) continue;
        // No pass begins once the duration is over.
        if (end - clock.now() <= step.wait) break;
        const auto waitMs = std::chrono::ceil<milliseconds>(step.wait).count();
        if (interruptedWithin(static_cast<int>(waitMs))) break;
    }
    return 0;
}

}  // namespace

int runLog(const CliOptions& options) {
    const std::vector<core::TrendCell> cells = cellsOf(options);
    const auto setup = setupLine(options);
    if (!setup) return exitFailure;
    auto opened = LogOutput::open(options.csv);
    if (const auto* problem = std::get_if<std::string>(&opened)) {
        return fail(*problem, exitFailure);
    }
    const LogOutput& output = std::get<LogOutput>(opened);
    installInterruptHandler();
    LinkSession session(options);
    if (!session.open()) return exitFailure;
    if (!output.write(header(session, options, cells, *setup))) return outputFailed(options);
    return logPasses(session, options, output, cells);
}

}  // namespace varnox::cli
