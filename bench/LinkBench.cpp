// Exchange rate of RSComm reading through QSerialPort against varnox-board on a
// pseudo-terminal, beside minimal raw write/read loops sending the same bytes to the same
// board, in one run: unpaced, and against a board pacing its wire at 9600 baud. Prints the
// median of the paired ratios; not a test.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/TempFolder.h"
#include "BenchBoard.h"
#include "BenchLink.h"
#include "core/ConsolePrompter.h"
#include "core/Places.h"
#include "link/RSComm.h"
#include "qtcore/QtSerialPort.h"

namespace {

using namespace varnox;
using bench::openRaw;
using bench::PauseCountingClock;
using bench::YesPrompter;
using Clock = std::chrono::steady_clock;

constexpr int rounds = 15;
constexpr int exchangesPerRead = 4;  // word 628: two address bytes for each of its two bytes
// A paced exchange costs about 2 ms, so the paced runs read fewer words.
constexpr int pacedReadsDivisor = 5;

double exchangesPerSecond(int reads, Clock::time_point start) {
    return exchangesPerRead * reads / std::chrono::duration<double>(Clock::now() - start).count();
}

// Reads word 628 `reads` times through the link; returns exchanges per second.
double rsCommRate(const std::filesystem::path& folder, int port, int reads) {
    const core::Places places = core::Places::portable(folder);
    qtcore::QtSerialPort serial(places.portsFolder());
    core::ConsolePrompter prompter(std::cerr, std::cin, false);
    link::SteadyClock clock;
    link::RSComm rs(places.commSettingsFile(), prompter, clock);
    rs.OpenRSComm(serial, {port, "9600"});
    if (!rs.OnlineMode) std::exit(1);
    rs.RSRead("W628");  // selects read mode once
    const auto start = Clock::now();
    for (int i = 0; i < reads; ++i) rs.RSRead("W628");
    const double rate = exchangesPerSecond(reads, start);
    rs.CloseRSComm();
    return rate;
}

// How the raw loop waits for the reply: a plain blocking read, or first poll() with a
// time-out, as the link must so that a silent board cannot hold it.
enum class RawWait { Blocking, TimeOut };

bool rawExchange(int fd, std::uint8_t byte, RawWait wait) {
    if (::write(fd, &byte, 1) != 1) return false;
    if (wait == RawWait::TimeOut) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 1000) != 1) return false;
    }
    std::uint8_t reply = 0;
    return ::read(fd, &reply, 1) == 1;
}

// The same bytes as rsCommRate with nothing but write(), read() and perhaps poll().
double rawLoopRate(const std::string& device, int reads, RawWait wait) {
    const int fd = openRaw(device);
    rawExchange(fd, 0xFF, wait);
    rawExchange(fd, 0x01, wait);
    const auto start = Clock::now();
    for (int i = 0; i < reads; ++i) {
        for (std::uint8_t low : {0x74, 0x75}) {
            if (!rawExchange(fd, 0x02, wait) || !rawExchange(fd, low, wait)) std::exit(1);
        }
    }
    const double rate = exchangesPerSecond(reads, start);
    rawExchange(fd, 0xFF, wait);
    ::close(fd);
    return rate;
}

struct Spread {
    double median = 0;
    double low = 0;
    double high = 0;
};

Spread spreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

struct RoundRates {
    double link = 0;
    double timeOut = 0;
    double blocking = 0;
};

// One round's rates. The link and the raw loop with time-out run next to each other, and odd
// rounds run the raw loops first, so that a busy moment of the machine hits both alike.
RoundRates runRound(const std::filesystem::path& folder, const bench::BenchBoard& board, int reads,
                    int round, bool withBlocking) {
    RoundRates rates;
    const auto blocking = [&] {
        if (withBlocking) rates.blocking = rawLoopRate(board.device(), reads, RawWait::Blocking);
    };
    if (round % 2) {
        blocking();
        rates.timeOut = rawLoopRate(board.device(), reads, RawWait::TimeOut);
        rates.link = rsCommRate(folder, board.port(), reads);
    } else {
        rates.link = rsCommRate(folder, board.port(), reads);
        rates.timeOut = rawLoopRate(board.device(), reads, RawWait::TimeOut);
        blocking();
    }
    return rates;
}

// Median, and spread, of the paired ratios link / raw over the rounds.
Spread ratios(const std::vector<RoundRates>& rounds, double RoundRates::*raw) {
    std::vector<double> values;
    for (const auto& r : rounds) values.push_back(r.link / (r.*raw));
    return spreadOf(values);
}

double medianRate(const std::vector<RoundRates>& rounds, double RoundRates::*which) {
    std::vector<double> values;
    for (const auto& r : rounds) values.push_back(r.*which);
    return spreadOf(values).median;
}

void printRatio(const char* label, const Spread& s) {
    std::printf("%s %.2f (%.2f-%.2f)\n", label, s.median, s.low, s.high);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int reads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    const int pacedReads = std::max(1, reads / pacedReadsDivisor);
    testing::TempFolder folder;
    const bench::BenchBoard unpaced(folder.path(), 1, {"--set", "W628=1234"});
    const bench::BenchBoard paced(folder.path(), 2, {"--set", "W628=1234", "--baud", "9600"});

    std::vector<RoundRates> fast;
    std::vector<RoundRates> slow;
    for (int round = 0; round < rounds; ++round) {
        fast.push_back(runRound(folder.path(), unpaced, reads, round, true));
        slow.push_back(runRound(folder.path(), paced, pacedReads, round, false));
    }

    std::printf(
        "%d rounds against varnox-board: %d reads of a word (%d exchanges each) unpaced "
        "on %s, %d at 9600 baud on %s\n",
        rounds, reads, exchangesPerRead, unpaced.device().c_str(), pacedReads,
        paced.device().c_str());
    std::printf(
        "unpaced exchanges/s, medians: RSComm %.0f, raw with time-out %.0f, raw blocking "
        "%.0f\n",
        medianRate(fast, &RoundRates::link), medianRate(fast, &RoundRates::timeOut),
        medianRate(fast, &RoundRates::blocking));
    std::printf("9600 baud exchanges/s, medians: RSComm %.0f, raw with time-out %.0f\n",
                medianRate(slow, &RoundRates::link), medianRate(slow, &RoundRates::timeOut));
    printRatio("unpaced median ratio", ratios(fast, &RoundRates::timeOut));
    printRatio("unpaced median ratio to the blocking loop", ratios(fast, &RoundRates::blocking));
    printRatio("9600 baud median ratio", ratios(slow, &RoundRates::timeOut));
    std::printf(
        "targets: unpaced at least 0.80, 9600 baud at least 0.97 (RSComm against the raw "
        "loop with time-out)\n");
    return 0;
}
