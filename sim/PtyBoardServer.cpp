#include "PtyBoardServer.h"

#include <fcntl.h>
#include <poll.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "ControlChannel.h"
#include "WriteAll.h"

namespace varnox::sim {
namespace {

constexpr std::int64_t bitsPerByte = 10;
constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;

link::Duration monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return link::Duration(now.tv_sec * nanosecondsPerSecond + now.tv_nsec);
}

// Sleeping to an absolute time keeps the emulated wire from drifting as exchanges add up.
void sleepUntil(link::Duration when) {
    const timespec at{static_cast<time_t>(when.count() / nanosecondsPerSecond),
                      static_cast<long>(when.count() % nanosecondsPerSecond)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

// Sets `error` to what the system said about `what`; false, for returning.
bool failed(std::string& error, const std::string& what) {
    error = what + ": " + std::strerror(errno);
    return false;
}

}  // namespace

PtyBoardServer::PtyBoardServer(Board& board, std::optional<int> baud, ByteLog* log)
    : m_board(board), m_log(log) {
    m_answers.reserve(m_input.size() * 2);
    if (!baud) return;
    m_byteTime = link::Duration(bitsPerByte * nanosecondsPerSecond / *baud);
#ifdef __linux__
    // The default 50 us of timer slack would stretch every paced answer by a twentieth of a
    // byte time.
    prctl(PR_SET_TIMERSLACK, 1UL);
#endif
}

PtyBoardServer::~PtyBoardServer() {
    unplug();
}

bool PtyBoardServer::unplug() {
    if (m_master < 0) return false;
    if (m_slave >= 0) ::close(m_slave);
    ::close(m_master);
    m_slave = -1;
    m_master = -1;
    return true;
}

bool PtyBoardServer::replug(std::string& error) {
    if (m_master >= 0) {
        error = "the board is plugged in";
        return false;
    }
    if (open(error)) return true;
    unplug();
    return false;
}

bool PtyBoardServer::open(std::string& error) {
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) return failed(error, "posix_openpt");
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        return failed(error, "unlocking the pseudo-terminal");
    }
    const char* name = ptsname(m_master);
    if (name == nullptr) return failed(error, "ptsname");
    m_devicePath = name;
    // Held for the board's whole life: were the last terminal-side handle to close, the
    // board would read a hang-up each time a client closed the port.
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slave < 0) return failed(error, name);
    // A terminal echoes and translates bytes by default, which would corrupt the protocol.
    termios raw{};
    if (tcgetattr(m_slave, &raw) != 0) return failed(error, "tcgetattr");
    cfmakeraw(&raw);
    if (tcsetattr(m_slave, TCSANOW, &raw) != 0) return failed(error, "tcsetattr");
    // Writes never block: with no client reading, answers are lost as on an open line.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    return true;
}

bool PtyBoardServer::serve(const StopSignals& signals, std::string& error) {
    while (!signals.stopRequested()) {
        // A control channel whose input has ended polls as -1, which ppoll() passes over.
        std::array<pollfd, 2> fds{
            {{m_master, POLLIN, 0}, {m_control ? m_control->input() : -1, POLLIN, 0}}};
        if (ppoll(fds.data(), fds.size(), nullptr, &signals.waitMask()) < 0) {
            if (errno == EINTR) continue;
            return failed(error, "ppoll");
        }
        if (fds[1].revents != 0) m_control->readAvailable();
        // A command may just have unplugged the terminal that was ready.
        const bool sameTerminal = fds[0].fd == m_master;
        if (fds[0].revents != 0 && sameTerminal && !readTerminal(fds[0].revents, error)) {
            return false;
        }
    }
    return true;
}

bool PtyBoardServer::readTerminal(short events, std::string& error) {
    if ((events & POLLIN) == 0) {
        error = "the pseudo-terminal hung up or failed";
        return false;
    }
    const ssize_t got = ::read(m_master, m_input.data(), m_input.size());
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (got < 0) return failed(error, "read");
    if (got == 0) {
        error = "the pseudo-terminal closed";
        return false;
    }
    handle(m_input.data(), static_cast<std::size_t>(got));
    return true;
}

void PtyBoardServer::handle(const std::uint8_t* bytes, std::size_t count) {
    if (m_byteTime == link::Duration::zero() &&
        m_board.faults().replyDelay <= link::Duration::zero()) {
        return handleFast(bytes, count);
    }
    for (std::size_t i = 0; i < count; ++i) handlePaced(bytes[i]);
}

// Everything read at once is answered with one write.
void PtyBoardServer::handleFast(const std::uint8_t* bytes, std::size_t count) {
    m_answers.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t first = m_answers.size();
        if (m_log) m_log->log(Direction::ToBoard, bytes[i]);
        m_board.receive(bytes[i], m_answers);
        if (m_log) logAnswers(first);
    }
    send();
}

// The byte takes a byte time to come in; each answer takes one to go out after the delay.
void PtyBoardServer::handlePaced(std::uint8_t byte) {
    m_lineFree = std::max(m_lineFree, monotonicNow()) + m_byteTime;
    if (m_log) m_log->log(Direction::ToBoard, byte);
    m_answers.clear();
    m_board.receive(byte, m_answers);
    if (m_answers.empty()) return;
    const auto answerCount = static_cast<std::int64_t>(m_answers.size());
    m_lineFree += m_board.faults().replyDelay + answerCount * m_byteTime;
    sleepUntil(m_lineFree);
    send();
    if (m_log) logAnswers(0);
}

void PtyBoardServer::send() {
    writeAll(m_master, m_answers.data(), m_answers.size());
}

void PtyBoardServer::logAnswers(std::size_t first) {
    for (std::size_t i = first; i < m_answers.size(); ++i) {
        m_log->log(Direction::FromBoard, m_answers[i]);
    }
}

}  // namespace varnox::sim
