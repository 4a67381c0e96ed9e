#pragma once

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnox::testing {

// A program run by a test, its standard output and error read through pipes; its standard
// input is /dev/null, or a pipe the test writes to. It starts with SIGPIPE at its default, as
// from a shell, whatever the test process does with it. Every wait has a deadline, so a hung
// child fails the test instead of hanging it.
class ChildProcess {
public:
    enum class Input { None, Pipe };

    explicit ChildProcess(const std::vector<std::string>& argv, Input input = Input::None);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of standard output, without its line end; none at end or deadline.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Reads both outputs until standard error holds `text`; false at the deadline or when
    // the child closed it first.
    bool waitForError(std::string_view text, std::chrono::milliseconds timeout);
    // Reads both outputs to their end and waits for the exit; the exit status, or none when
    // the deadline passed (the child is then killed).
    std::optional<int> finish(std::chrono::milliseconds timeout);
    // Writes to the child's standard input (Input::Pipe); false when the deadline passed
    // first or the child no longer reads.
    bool writeInput(std::string_view text, std::chrono::milliseconds timeout);
    // The child reads end of file.
    void closeInput();
    // Stops reading the child's standard output, as `| head -1` does after its line: the
    // child's next write to it fails.
    void closeOutput();

    void terminate() { signal(SIGTERM); }
    void signal(int number);

    const std::string& out() const { return m_out; }
    const std::string& err() const { return m_err; }

private:
    bool pump(std::chrono::steady_clock::time_point deadline);

    int m_pid = -1;
    int m_outFd = -1;
    int m_errFd = -1;
    int m_inFd = -1;
    std::string m_out;
    std::string m_err;
    std::size_t m_lineStart = 0;
    std::optional<int> m_status;
};

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a program to its end (killed after `timeout`, status -1).
RunResult runProgram(const std::vector<std::string>& argv,
                     std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace varnox::testing
