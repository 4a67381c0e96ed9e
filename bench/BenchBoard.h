/*
 * Starts a varnox-board child process for a bench and stops it again when the object is destroyed.
 * The program is looked up beside the running application, so a QCoreApplication must exist first.
 * The constructor waits for the board's first line before returning, and keeps the device path it
 * reports next to the port number it was given.
 */
#pragma once

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/ChildProcess.h"

namespace varnox::bench {

// A varnox-board serving COM<port> of `folder`.
class BenchBoard {
public:
    BenchBoard(const std::filesystem::path& folder, int port, std::vector<std::string> extra) {
        const std::string program =
            (std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) /
             "varnox-board")
                .string();
        std::vector<std::string> argv{program, "--com", std::to_string(port), "--folder",
                                      folder.string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        m_child = std::make_unique<testing::ChildProcess>(argv);
        const auto ready = m_child->readLine(std::chrono::seconds(10));
        // Anything else, including ten seconds of silence, ends the whole bench with status 1.
        if (!ready || ready->rfind("ready ", 0) != 0) {
            std::fprintf(stderr, "varnox-board did not start\n");
            std::exit(1);
        }
        // Six is the length of "ready ", so "ready /dev/pts/3" leaves "/dev/pts/3".
        m_device = ready->substr(6);
        m_port = port;
    }
    // Asks the child to end, then waits up to five seconds for it.
    ~BenchBoard() {
        m_child->terminate();
        m_child->finish(std::chrono::seconds(5));
    }
    int port() const { return m_port; }
    const std::string& device() const { return m_device; }

private:
    std::unique_ptr<testing::ChildProcess> m_child;
    std::string m_device;
    int m_port = 0;
};

}  // namespace varnox::bench
