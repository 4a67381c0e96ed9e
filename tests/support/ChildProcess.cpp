/*
 * Spawns a program with its standard output and error on pipes, and its standard input on
 * /dev/null or on a non-blocking pipe. pump() is the only reader: each wait (readLine,
 * waitForError, finish) calls it until its condition holds or the deadline passes. pump() appends
 * to m_out and m_err and closes a descriptor at end of file. finish() reaps the child and sets
 * m_status, which the destructor and signal() check before sending anything to the pid.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>

// Passed to posix_spawn so that the child runs with the test's environment.
extern char** environ;

namespace varnox::testing {
namespace {

// Resetting to -1 makes a second close a no-op (for example, the destructor after closeInput) and
// lets the readers see the stream as ended.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, Input input) {
    int outPipe[2];
    int errPipe[2];
    int inPipe[2] = {-1, -1};
    // O_CLOEXEC keeps the child from holding extra pipe ends. A write end of the input pipe left
    // in the child would stop it from ever reading end of file after closeInput.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0 ||
        (input == Input::Pipe && ::pipe2(inPipe, O_CLOEXEC) != 0)) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input == Input::Pipe) {
        posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    // An ignored SIGPIPE would be inherited and hide how the child meets a closed output.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // posix_spawn does not search PATH, so argv.front() must be a path; runProgram goes through
    // /usr/bin/env for that reason.
    const int spawned = posix_spawn(&m_pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (input == Input::Pipe) {
        ::close(inPipe[0]);
        m_inFd = inPipe[1];
        // A child that has gone makes write() fail with EPIPE instead of killing the test.
        ::signal(SIGPIPE, SIG_IGN);
        ::fcntl(m_inFd, F_SETFL, O_NONBLOCK);
    }
    // The parent's write ends were closed above, so a read here reaches end of file once the child
    // closes its copies.
    m_outFd = outPipe[0];
    m_errFd = errPipe[0];
    if (spawned != 0) {
        m_pid = -1;
        throw std::runtime_error("cannot start " + argv.front());
    }
}

ChildProcess::~ChildProcess() {
    // m_status is set only after waitpid, so a pid already reaped (and perhaps reused) is never
    // killed.
    if (m_pid > 0 && !m_status) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    closeFd(m_outFd);
    closeFd(m_errFd);
    closeFd(m_inFd);
}

// Reads whatever either pipe has; false at the deadline or when both pipes are at end.
bool ChildProcess::pump(std::chrono::steady_clock::time_point deadline) {
    // poll ignores entries whose fd is -1, so a pipe already closed can stay in the array.
    pollfd fds[2] = {{m_outFd, POLLIN, 0}, {m_errFd, POLLIN, 0}};
    if (m_outFd < 0 && m_errFd < 0) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // A timeout, a poll error or an interrupting signal all end the wait with false.
    if (::poll(fds, 2, static_cast<int>(left.count())) <= 0) return false;
    char buffer[4096];
    int* fdsOwned[2] = {&m_outFd, &m_errFd};
    std::string* sinks[2] = {&m_out, &m_err};
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || fds[i].revents == 0) continue;
        // One read per ready pipe per call. A hang-up sets revents too; the read then returns 0
        // and the descriptor is closed.
        const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
            sinks[i]->append(buffer, static_cast<std::size_t>(n));
        } else {
            closeFd(*fdsOwned[i]);
        }
    }
    return true;
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // m_out keeps everything, so out() stays whole. For example, with "a\nb" and m_lineStart
        // 0, this returns "a" and sets m_lineStart to 2; "b" waits for its newline.
        const auto end = m_out.find('\n', m_lineStart);
        if (end != std::string::npos) {
            std::string line = m_out.substr(m_lineStart, end - m_lineStart);
            m_lineStart = end + 1;
            return line;
        }
        if (m_outFd < 0 || !pump(deadline)) return std::nullopt;
    }
}

bool ChildProcess::waitForError(std::string_view text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (m_err.find(text) == std::string::npos) {
        if (m_errFd < 0 || !pump(deadline)) return false;
    }
    return true;
}

std::optional<int> ChildProcess::finish(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (m_outFd >= 0 || m_errFd >= 0) {
        // The child is killed only once the deadline has passed; otherwise the loop ends when both
        // pipes reach end of file.
        if (!pump(deadline) && std::chrono::steady_clock::now() >= deadline) {
            ::kill(m_pid, SIGKILL);
            break;
        }
    }
    int raw = 0;
    ::waitpid(m_pid, &raw, 0);
    // A child ended by a signal, including the SIGKILL above, is recorded as -1.
    m_status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // After a kill, the status is recorded but none is returned.
    return std::chrono::steady_clock::now() < deadline ? m_status : std::nullopt;
}

bool ChildProcess::writeInput(std::string_view text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!text.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd out{m_inFd, POLLOUT, 0};
        if (m_inFd < 0 || left.count() <= 0 ||
            ::poll(&out, 1, static_cast<int>(left.count())) != 1) {
            return false;
        }
        const ssize_t written = ::write(m_inFd, text.data(), text.size());
        // EAGAIN and EINTR retry through poll; because SIGPIPE is ignored, a reader that has gone
        // shows up as EPIPE here and gives false.
        if (written < 0 && errno != EAGAIN && errno != EINTR) return false;
        if (written > 0) text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void ChildProcess::closeInput() {
    closeFd(m_inFd);
}

void ChildProcess::closeOutput() {
    closeFd(m_outFd);
}

void ChildProcess::signal(int number) {
    if (m_pid > 0 && !m_status) ::kill(m_pid, number);
}

RunResult runProgram(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
    ChildProcess child(argv);
    const auto status = child.finish(timeout);
    // A timeout becomes -1, the same status as a child killed by a signal.
    return {status.value_or(-1), child.out(), child.err()};
}

}  // namespace varnox::testing
