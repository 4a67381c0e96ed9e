// What the traffic monitor costs. First the main display ONLINE against varnox-board pacing
// its wire at 9600 baud, in alternating rounds with View > Traffic Monitor closed and open:
// exchanges a second, CPU per exchange and CPU as a share of one core. Then a long run at
// full speed against the in-process board with the monitor's recorder listening: the bytes
// fed, what the ring keeps, the memory it takes, and the decoding's CPU per byte. Prints
// figures; not a test.
#include <malloc.h>
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <vector>

#include "../tests/support/TempFolder.h"
#include "BenchBoard.h"
#include "BenchLink.h"
#include "core/ConsolePrompter.h"
#include "core/Places.h"
#include "core/TrafficRecorder.h"
#include "qtcore/QtEventPump.h"
#include "qtcore/QtSerialPort.h"
#include "screens/ChildWindows.h"
#include "shell/frmMDIMain.h"
#include "shell/frmTrafficMonitor.h"
#include "sim/Board.h"
#include "sim/InProcessBoardPort.h"

namespace {

using namespace varnox;

constexpr int rounds = 4;
constexpr int roundMs = 5000;
constexpr double wireLimit = 480.0;  // exchanges a second: 20 bits each at 9600 baud
constexpr std::uint64_t longRunBytes = 5'000'000;

// Answers every file dialog with no result, so the main window never gets a file chosen.
class NoDialogs final : public widgets::FileDialogs {
public:
    std::optional<widgets::FileDialogResult> show(const widgets::FileDialogRequest&) override {
        return std::nullopt;
    }
};

// User plus system CPU of the whole process, in seconds. Only differences between calls are used:
// 1 s 250000 us user and 0 s 500000 us system give 1.75.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A local event loop quit by a single-shot timer lets timers, serial reads and the window's
// polling run as in a live application, because main never calls app.exec().
void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Round {
    double exchangesPerSecond;
    double cpuPerExchangeUs;
    double cpuShare;
};

// Counts the link's exchanges over one round. For example, 2000 exchanges and 0.1 s of CPU in 5 s
// give 400 a second, 50 us an exchange and a share of 0.02, that is 2 % of one core.
Round measureRound(shell::frmMDIMain& window) {
    const std::uint64_t before = window.link().statistics().exchanges;
    const double cpuBefore = cpuSeconds();
    runEventsFor(roundMs);
    const double cpu = cpuSeconds() - cpuBefore;
    const double exchanges = double(window.link().statistics().exchanges - before);
    return {exchanges / (roundMs / 1000.0), exchanges > 0 ? 1e6 * cpu / exchanges : 0,
            cpu / (roundMs / 1000.0)};
}

// For an even count this takes the upper middle: with four rounds, the third of the sorted values.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each column takes its own median, so the three printed figures may come from different rounds.
// The wire share divides by wireLimit: 400 a second is 83 %.
void printRounds(const char* name, const std::vector<Round>& rows) {
    std::vector<double> rate, perExchange, share;
    for (const Round& r : rows) {
        rate.push_back(r.exchangesPerSecond);
        perExchange.push_back(r.cpuPerExchangeUs);
        share.push_back(r.cpuShare);
    }
    std::printf(
        "  %-16s %7.1f exchanges/s (%3.0f %% of the wire), %6.1f us CPU/exchange, "
        "%5.2f %% of a core\n",
        name, median(rate), 100 * median(rate) / wireLimit, median(perExchange),
        100 * median(share));
}

void liveCost(const std::filesystem::path& folder) {
    bench::BenchBoard board(folder, 1,
                            {"--baud", "9600", "--set", "B595=170", "--set", "W580=600", "--set",
                             "D1100=123456", "--set", "F42=1", "--machine"});
    core::ConsolePrompter prompter(std::cerr, std::cin, false);
    NoDialogs dialogs;
    link::SteadyClock clock;
    qtcore::QtEventPump events;
    qtcore::QtSerialPort serial(core::Places::portable(folder).portsFolder());
    shell::frmMDIMain window(
        {core::Places::portable(folder), prompter, dialogs, clock, events, serial},
        screens::windowFactory());
    window.resize(1024, 740);
    window.show();
    // The ONLINE menu action is found by its object name; a board that does not come online ends
    // the bench with status 1.
    window.findChild<QAction*>("mnuViewOnline")->trigger();
    if (!window.link().OnlineMode) std::exit(1);
    runEventsFor(1000);  // the cable check and the first pass

    std::vector<Round> closed, open, paused;
    // Within a round the order is closed, then open, then open and paused. The monitor is deleted
    // at the end of each round, so the next lookup finds the one opened again.
    for (int round = 0; round < rounds; ++round) {
        closed.push_back(measureRound(window));
        window.findChild<QAction*>("mnuViewTrafficMonitor")->trigger();
        auto* monitor = window.findChild<shell::frmTrafficMonitor*>("frmTrafficMonitor");
        open.push_back(measureRound(window));
        monitor->findChild<QPushButton*>("cmdPause")->click();
        paused.push_back(measureRound(window));
        std::printf(
            "  round %d: closed %.1f, open %.1f, paused %.1f exchanges/s; the ring holds "
            "%zu transactions\n",
            round + 1, closed.back().exchangesPerSecond, open.back().exchangesPerSecond,
            paused.back().exchangesPerSecond, monitor->ring().size());
        // Closed as the close button does it; outside app.exec() nothing deletes it later.
        delete monitor;
    }
    std::printf("main display ONLINE, board at 9600 baud, median of %d rounds of %d s:\n", rounds,
                roundMs / 1000);
    printRounds("monitor closed:", closed);
    printRounds("monitor open:", open);
    printRounds("open, paused:", paused);
    // Each ratio pairs open and closed from the same round, so a busy moment of the machine weighs
    // on both sides.
    const double ratio = median([&] {
        std::vector<double> r;
        for (int i = 0; i < rounds; ++i) {
            r.push_back(open[i].exchangesPerSecond / closed[i].exchangesPerSecond);
        }
        return r;
    }());
    std::printf("  throughput with the monitor open: %.1f %% of closed (median of paired rounds)\n",
                100 * ratio);
}

// Reads at full speed through the in-process board; `recorder` listens when given.
double cpuPerByteReading(std::uint64_t bytes, core::TrafficRecorder* recorder) {
    // The manual clock and the in-process board let the reads run at full speed without a wire to
    // wait on.
    link::ManualClock clock;
    sim::Board board;
    board.memory().setCell("W628", 1500);
    board.memory().setCell("D1100", 123456);
    sim::InProcessBoardPort port(board, clock);
    bench::YesPrompter prompter;
    link::RSComm rs("/nonexistent/RSPort.cfg", prompter, clock);
    rs.OpenRSComm(port, link::CommSettings{});
    if (recorder) rs.addTraceSink(recorder);
    const char* cells[] = {"W628", "D1100", "B34", "F18"};
    const double before = cpuSeconds();
    // The four cells are read in turn. The stop test runs only on every 64th read, so the bytes
    // fed may pass `bytes` by up to 63 reads.
    for (std::uint64_t i = 0;; ++i) {
        rs.RSRead(cells[i % 4]);
        if (i % 64 == 0) {
            port.clearWire();
            const auto& stats = rs.statistics();
            if (stats.bytesSent + stats.bytesReceived >= bytes) break;
        }
    }
    const auto& stats = rs.statistics();
    const double cpu = cpuSeconds() - before;
    if (recorder) rs.removeTraceSink(recorder);
    // Nanoseconds of CPU per byte sent or received: 0.5 s over 5,000,000 bytes gives 100 ns.
    return 1e9 * cpu / double(stats.bytesSent + stats.bytesReceived);
}

// The bare run comes first. The heap figure is taken while the recorder is still alive, so its
// ring counts in heapAfter.
void longRun() {
    const double bare = cpuPerByteReading(longRunBytes, nullptr);
    const std::size_t heapBefore = mallinfo2().uordblks;
    core::TrafficRecorder recorder;
    const double recorded = cpuPerByteReading(longRunBytes, &recorder);
    const std::size_t heapAfter = mallinfo2().uordblks;
    const core::TrafficRing& ring = recorder.ring();
    std::printf("long run, in-process board at full speed, %.1f million bytes fed:\n",
                longRunBytes / 1e6);
    std::printf("  transactions decoded:            %llu\n",
                static_cast<unsigned long long>(ring.nextNumber() - 1));
    std::printf("  ring keeps:                      %zu transactions, %zu bytes (bound %zu)\n",
                ring.size(), ring.weight(), ring.byteBound());
    std::printf("  ring memory (its own count):     %.2f MB\n", ring.memoryUse() / 1e6);
    std::printf("  heap grown over the run:         %.2f MB\n",
                (double(heapAfter) - double(heapBefore)) / 1e6);
    std::printf("  CPU per byte on the wire:        %.0f ns without, %.0f ns with the recorder\n",
                bare, recorded);
}

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform is used unless the caller chose one, so the widgets can run without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::TempFolder folder;
    liveCost(folder.path());
    longRun();
    return 0;
}
