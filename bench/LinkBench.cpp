// Exchange rate of RSComm reading through QSerialPort against varnox-board on a
// pseudo-terminal, beside a minimal raw write/read loop sending the same bytes to the same
// board, in one run. Prints both rates and their ratio; not a test.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "../tests/support/ChildProcess.h"
#include "../tests/support/TempFolder.h"
#include "core/ConsolePrompter.h"
#include "link/RSComm.h"
#include "qtcore/QtSerialPort.h"

namespace {

using namespace varnox;
using Clock = std::chrono::steady_clock;

// Reads word 628 `reads` times; returns exchanges per second.
double rsCommRate(const std::filesystem::path& folder, int reads) {
    qtcore::QtSerialPort port(folder);
    core::ConsolePrompter prompter(std::cerr, std::cin, false);
    link::SteadyClock clock;
    link::NoEventPump events;
    link::RSComm rs(folder, prompter, clock, events);
    rs.OpenRSComm(port);
    if (!rs.OnlineMode) std::exit(1);
    rs.RSRead("W628");  // selects read mode once
    const auto start = Clock::now();
    for (int i = 0; i < reads; ++i) rs.RSRead("W628");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    rs.CloseRSComm();
    return 4.0 * reads / seconds;
}

bool exchange(int fd, std::uint8_t byte, std::uint8_t& reply) {
    return ::write(fd, &byte, 1) == 1 && ::read(fd, &reply, 1) == 1;
}

// The same bytes with nothing but write() and a blocking read() of one byte.
double rawLoopRate(const std::string& device, int reads) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) std::exit(1);
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &tio);
    ::tcflush(fd, TCIFLUSH);
    std::uint8_t reply = 0;
    exchange(fd, 0xFF, reply);
    exchange(fd, 0x01, reply);
    const auto start = Clock::now();
    for (int i = 0; i < reads; ++i) {
        for (std::uint8_t low : {0x74, 0x75}) {
            if (!exchange(fd, 0x02, reply) || !exchange(fd, low, reply)) std::exit(1);
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    exchange(fd, 0xFF, reply);
    ::close(fd);
    return 4.0 * reads / seconds;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int reads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
    const int rounds = 3;
    testing::TempFolder folder;
    const std::string board =
        (std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) /
         "varnox-board")
            .string();
    testing::ChildProcess child(
        {board, "--com", "1", "--folder", folder.path().string(), "--set", "W628=1234"});
    const auto ready = child.readLine(std::chrono::seconds(10));
    if (!ready || ready->rfind("ready ", 0) != 0) {
        std::fprintf(stderr, "varnox-board did not start\n");
        return 1;
    }
    const std::string device = ready->substr(6);

    // Alternate the two so that a busy moment of the machine hits both alike; keep the best.
    double bestLink = 0;
    double bestRaw = 0;
    for (int round = 0; round < rounds; ++round) {
        bestLink = std::max(bestLink, rsCommRate(folder.path(), reads));
        bestRaw = std::max(bestRaw, rawLoopRate(device, reads));
    }
    std::printf("%d reads of a word (4 exchanges each) against varnox-board on %s, best of %d\n",
                reads, device.c_str(), rounds);
    std::printf("RSComm over QSerialPort: %10.0f exchanges/s\n", bestLink);
    std::printf("raw write/read loop:     %10.0f exchanges/s\n", bestRaw);
    std::printf("ratio:                   %10.2f (target at least 0.80)\n", bestLink / bestRaw);
    child.terminate();
    child.finish(std::chrono::seconds(5));
    return 0;
}
