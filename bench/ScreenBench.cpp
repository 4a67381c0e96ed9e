// CPU use of the program over 10 s with the main display OFFLINE, and ONLINE against
// varnox-board pacing its wire at 9600 baud; and the exchange rate the main display's loop
// reaches against the wire limit (480 exchanges a second at 9600 baud); then the passes a
// second of the timing window, of each screen that reads a list of cells and of the target
// board window's settings poll, against the wire limit of the reads a pass needs; and the trend
// window's own CPU share OFFLINE and sampling beside the main display, with the exchanges a
// second its samples add to the wire. Then the CPU each live window spends per exchange, with
// no trace sink attached, against a raw poll-and-read loop on the same line, the two taking
// turns a second at a time, with the board on a core of its own where there are two or more
// (VARNOX_BENCH_SHARED_CORES=1 leaves that to the scheduler). Prints figures; not a test.
//
//     varnox-bench-screens [SECONDS]    (each measurement; 10 unless given)
//     varnox-bench-screens --exchange-cpu [ROUNDS [WINDOW...]]
//                                       (only the CPU per exchange, ROUNDS pairs of slices a
//                                       window, 30 unless given; only the windows whose names
//                                       begin with a WINDOW given, in any case)
//
// To see where one window's CPU goes, cut a profile to its slices:
//     VARNOX_BENCH_SLICES=1 perf record -k CLOCK_MONOTONIC -g varnox-bench-screens 2>slices
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../tests/support/ChildProcess.h"
#include "../tests/support/TempFolder.h"
#include "BenchLink.h"
#include "core/ConsolePrompter.h"
#include "core/Places.h"
#include "link/BoardAddress.h"
#include "qtcore/QtEventPump.h"
#include "qtcore/QtSerialPort.h"
#include "screens/ChildWindows.h"
#include "screens/trends/frmTrends.h"
#include "shell/frmMDIMain.h"

namespace {

using namespace varnox;
using namespace std::chrono_literals;

// Each measurement, in milliseconds: 10 s unless the command line gives seconds.
int measureMs = 10'000;
// Pairs of slices in a measurement of the CPU per exchange: one a second of measureMs unless
// the command line asks for the CPU per exchange alone.
int exchangeRounds = 0;
// The windows whose CPU per exchange is measured, by the start of their names: all if none.
std::vector<std::string> chosenWindows;

bool chosen(const std::string& name) {
    if (chosenWindows.empty()) return true;
    return std::any_of(chosenWindows.begin(), chosenWindows.end(), [&](const std::string& start) {
        return QString::fromStdString(name).startsWith(QString::fromStdString(start),
                                                       Qt::CaseInsensitive);
    });
}
constexpr double wireLimit = 480.0;  // exchanges a second: 20 bits each at 9600 baud
// One pass of the main display: W580, D1100, D1104, W1000, B1002, B1003, B1005, B1004, F42.
constexpr int exchangesPerPass = 2 * (2 + 4 + 4 + 2 + 1 + 1 + 1 + 1 + 1);
constexpr int readsPerPass = 9;

class NoDialogs final : public widgets::FileDialogs {
public:
    std::optional<widgets::FileDialogResult> show(const widgets::FileDialogRequest&) override {
        return std::nullopt;
    }
};

// Counts the exchanges, the limit-switch speed reads (mode byte 88 after an attention the
// board acknowledged: the timing window reads the speed twice a status pass), and the memory
// bytes read in read mode, by address.
class ExchangeCounter final : public link::TraceSink {
public:
    void traced(link::Duration, link::TraceDirection direction, std::uint8_t byte) override {
        if (direction == link::TraceDirection::Received) {
            ++received;
            m_modeByteNext = m_lastSent == 0xFF && byte == 0x55;
            return;
        }
        if (m_modeByteNext) {
            if (byte == speedModeByte) ++speedReads;
            m_mode = byte;
            m_command.clear();
        } else if (byte == 0xFF && m_command.empty()) {
            m_mode = 0;  // attention: a mode byte follows
        } else {
            takeCommandByte(byte);
        }
        m_modeByteNext = false;
        m_lastSent = byte;
    }
    // Attached between two board operations: the link's mode stands in for the mode select
    // the counter did not see.
    void attachTo(link::RSComm& link) {
        m_mode = static_cast<std::uint8_t>(link.plcMode() == 1   ? readMode
                                           : link.plcMode() == 2 ? writeMode
                                                                 : 0);
        m_command.clear();
        m_modeByteNext = false;
        link.addTraceSink(this);
    }
    long long bytesReadAt(int address) const {
        const auto found = m_reads.find(address);
        return found == m_reads.end() ? 0 : found->second;
    }
    long long bytesRead() const { return m_totalReads; }

    long long received = 0;
    long long speedReads = 0;

private:
    static constexpr std::uint8_t speedModeByte = 88;
    static constexpr std::uint8_t readMode = 1;
    static constexpr std::uint8_t writeMode = 2;

    // Read mode sends the address high and low byte; write mode adds the data byte.
    void takeCommandByte(std::uint8_t byte) {
        if (m_mode != readMode && m_mode != writeMode) return;
        m_command.push_back(byte);
        if (m_command.size() < (m_mode == readMode ? 2u : 3u)) return;
        if (m_mode == readMode) {
            ++m_reads[m_command[0] * 256 + m_command[1]];
            ++m_totalReads;
        }
        m_command.clear();
    }

    std::uint8_t m_lastSent = 0;
    bool m_modeByteNext = false;
    std::uint8_t m_mode = 0;
    std::vector<std::uint8_t> m_command;
    std::map<int, long long> m_reads;
    long long m_totalReads = 0;
};

// The timing window's status pass at 50 rpm or less: speed, speed again, position, offset,
// scale factor, each a mode select and two exchanges.
constexpr int timingReadsPerPass = 5;
constexpr int timingExchangesPerPass = timingReadsPerPass * (2 + 2);

double seconds(const timeval& t) {
    return t.tv_sec + t.tv_usec / 1e6;
}

rusage usageNow() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage;
}

double cpuSeconds() {
    const rusage usage = usageNow();
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CPU used by this process while its event loop runs for `ms`, as a share of one core.
double cpuShareOver(int ms) {
    const double before = cpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return (cpuSeconds() - before) / (ms / 1000.0);
}

// A screen whose online pass reads a list of cells, one board access a step. Passes are
// counted by the reads of a marker cell whose first byte no other cell of the pass reads:
// the I/O window's F80 and F81 are both bits of one byte, so neither can mark a pass.
struct PassScreen {
    shell::ChildWindow child;
    const char* name;
    const char* markerCell;
};

const PassScreen passScreens[] = {
    {shell::ChildWindow::ShiftData, "Shift Data, Rejects Per Pocket tab", "W1050"},
    {shell::ChildWindow::IOStates, "I/O Status", "W100"},
    {shell::ChildWindow::DF1, "K6816DF1", "B4023"},
};

struct PassFigures {
    const char* name;
    double cpuShare;
    double passesPerSecond;
    double bytesPerPass;
};

// Passes a second of the loop now running, counted by the reads of its marker cell.
PassFigures measureRunningPasses(const char* name, const ExchangeCounter& counter,
                                 const char* markerCell) {
    cpuShareOver(2000);  // the PROG PORT check and the first pass
    const int marker = link::parseBoardAddress(markerCell)->byteNumber;
    const long long markerBefore = counter.bytesReadAt(marker);
    const long long bytesBefore = counter.bytesRead();
    const double share = cpuShareOver(measureMs);
    const double passes = counter.bytesReadAt(marker) - markerBefore;
    const double bytes = counter.bytesRead() - bytesBefore;
    return {name, share, passes / (measureMs / 1000.0), passes > 0 ? bytes / passes : 0};
}

// CPU a board exchange costs: a live window, with no trace sink on the link (the exchanges the
// link counted and the CPU this process used while its event loop ran), against a raw
// poll-and-read loop on the same line. The two take turns in slices of a second, so that what
// other programs do to the machine meanwhile hits both alike; the figures are the medians over
// the slices.
struct Slice {
    double exchanges = 0;
    double cpuSeconds = 0;
    double userSeconds = 0;  // of the CPU, what the process spent outside the kernel
    double wallSeconds = 0;
    double micros() const { return exchanges > 0 ? 1e6 * cpuSeconds / exchanges : 0; }
    double userMicros() const { return exchanges > 0 ? 1e6 * userSeconds / exchanges : 0; }
};

struct ExchangeCpu {
    std::string name;
    double exchangesPerSecond = 0;
    double microsPerExchange = 0;
    double userMicros = 0;
    double cpuShare = 0;
    double rawMicros = 0;
    double rawUserMicros = 0;
    double ratio = 0;
    double lowerQuartile = 0;  // of the paired ratios
    double upperQuartile = 0;
};

constexpr int sliceMs = 1000;

// The value below which `share` of the values lie, between the two nearest when none does.
double quantile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    const double at = share * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (at - static_cast<double>(below)) * (values[above] - values[below]);
}

double median(std::vector<double> values) {
    return quantile(std::move(values), 0.5);
}

template <typename Work>
Slice timeSlice(Work work) {
    Slice slice;
    const rusage before = usageNow();
    const auto start = std::chrono::steady_clock::now();
    slice.exchanges = work();
    slice.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const rusage after = usageNow();
    slice.userSeconds = seconds(after.ru_utime) - seconds(before.ru_utime);
    slice.cpuSeconds = slice.userSeconds + seconds(after.ru_stime) - seconds(before.ru_stime);
    return slice;
}

bool rawExchange(int fd, std::uint8_t byte) {
    if (::write(fd, &byte, 1) != 1) return false;
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 1000) != 1) return false;
    std::uint8_t reply = 0;
    return ::read(fd, &reply, 1) == 1;
}

// The window's own line, opened a second time, with nothing but write(), poll() with a
// time-out, and read(): attention and read mode, then word 628 over and over. It runs while the
// window's event loop does not, so the two never talk at once; the window then selects its
// mode afresh. So both go through the same board, the same pseudo-terminal and the same
// placement of processes on the cores, and only what they do around the calls differs.
class RawLoop {
public:
    explicit RawLoop(const std::string& device) : m_fd(::open(device.c_str(), O_RDWR | O_NOCTTY)) {
        if (m_fd < 0) std::exit(1);
    }
    ~RawLoop() { ::close(m_fd); }
    RawLoop(const RawLoop&) = delete;
    RawLoop& operator=(const RawLoop&) = delete;

    double runFor(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        if (!rawExchange(m_fd, 0xFF) || !rawExchange(m_fd, 0x01)) std::exit(1);
        long long exchanges = 2;
        while (std::chrono::steady_clock::now() < end) {
            for (std::uint8_t low : {0x74, 0x75}) {
                if (!rawExchange(m_fd, 0x02) || !rawExchange(m_fd, low)) std::exit(1);
            }
            exchanges += 4;
        }
        return static_cast<double>(exchanges);
    }

private:
    int m_fd;
};

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// With VARNOX_BENCH_SLICES set, each window's slices and the raw loop's beside them go to standard
// error on the monotonic clock, so that a profile taken with `perf record -k CLOCK_MONOTONIC` can
// be cut to them.
void markSlice(const std::string& name, double start, double end) {
    static const bool wanted = qEnvironmentVariableIsSet("VARNOX_BENCH_SLICES");
    if (wanted) std::fprintf(stderr, "slice %.6f %.6f %s\n", start, end, name.c_str());
}

// The board stands in for hardware outside the PC. On a machine with two cores or more it gets
// one of its own, and the program (its window and the raw loop alike) another, so that where the
// scheduler happens to put the three of them does not move the figures from run to run. With
// VARNOX_BENCH_SHARED_CORES set, or on one core, the scheduler places them.
class CorePlacement {
public:
    CorePlacement() {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (qEnvironmentVariableIsSet("VARNOX_BENCH_SHARED_CORES") ||
            ::sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
            return;
        }
        for (int cpu = 0; cpu < CPU_SETSIZE && m_board < 0; ++cpu) {
            if (!CPU_ISSET(cpu, &allowed)) continue;
            (m_program < 0 ? m_program : m_board) = cpu;
        }
    }
    bool pinned() const { return m_board >= 0; }
    // A process started meanwhile (the board) runs on the board's core.
    void beforeStartingBoard() const { pin(m_board); }
    void afterStartingBoard() const { pin(m_program); }
    std::string description() const {
        return pinned() ? "the board on a core of its own, the program on another"
                        : "the scheduler placing the board and the program";
    }

private:
    void pin(int cpu) const {
        if (!pinned()) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        ::sched_setaffinity(0, sizeof one, &one);
    }

    int m_program = -1;
    int m_board = -1;
};

ExchangeCpu measureExchangeCpu(const std::string& name, link::RSComm& link, RawLoop& raw) {
    std::vector<double> window;
    std::vector<double> windowUser;
    std::vector<double> rawMicros;
    std::vector<double> rawUser;
    std::vector<double> ratios;
    double exchanges = 0;
    double cpu = 0;
    double wall = 0;
    const int rounds = exchangeRounds > 0 ? exchangeRounds : measureMs / sliceMs;
    // Made once: a timer made for each slice costs the window's slice a registration and a
    // child event the raw loop's slice does not pay.
    QEventLoop loop;
    QTimer sliceEnd;
    sliceEnd.setSingleShot(true);
    sliceEnd.setInterval(sliceMs);
    QObject::connect(&sliceEnd, &QTimer::timeout, &loop, &QEventLoop::quit);
    for (int round = 0; round < rounds; ++round) {
        // Every other round the raw loop goes first, so that a machine growing busier or
        // quieter over a round favours neither.
        const auto rawSlice = [&] {
            return timeSlice([&] {
                const double start = monotonicSeconds();
                const double exchanges = raw.runFor(sliceMs);
                markSlice(name + " (raw loop)", start, monotonicSeconds());
                link.forgetMode();
                return exchanges;
            });
        };
        std::optional<Slice> bareFirst;
        if (round % 2 == 1) bareFirst = rawSlice();
        const Slice live = timeSlice([&] {
            const std::uint64_t before = link.statistics().exchanges;
            const double start = monotonicSeconds();
            sliceEnd.start();
            loop.exec();
            markSlice(name, start, monotonicSeconds());
            return static_cast<double>(link.statistics().exchanges - before);
        });
        const Slice bare = bareFirst ? *bareFirst : rawSlice();
        window.push_back(live.micros());
        windowUser.push_back(live.userMicros());
        rawMicros.push_back(bare.micros());
        rawUser.push_back(bare.userMicros());
        ratios.push_back(live.micros() / bare.micros());
        exchanges += live.exchanges;
        cpu += live.cpuSeconds;
        wall += live.wallSeconds;
    }
    return {name,
            exchanges / wall,
            median(window),
            median(windowUser),
            cpu / wall,
            median(rawMicros),
            median(rawUser),
            median(ratios),
            quantile(ratios, 0.25),
            quantile(ratios, 0.75)};
}

// The modal window opens on the program chosen before (none: the file dialog is cancelled)
// and polls its eight settings a pass once its first pass has read the codes and identity.
void measureTargetBoard(shell::frmMDIMain& window, ExchangeCounter& counter, RawLoop& raw,
                        std::vector<ExchangeCpu>& cpu, std::vector<PassFigures>& passes) {
    QTimer::singleShot(0, &window, [&] {
        cpuShareOver(2000);  // the codes and the identity first
        cpu.push_back(measureExchangeCpu("Target Board Interface", window.link(), raw));
        counter.attachTo(window.link());
        passes.push_back(measureRunningPasses("Target Board Interface", counter, "B8180"));
        window.link().removeTraceSink(&counter);
        if (auto* ok = window.findChild<QPushButton*>("cmdOk")) ok->click();
    });
    window.findChild<QAction*>("mnuViewTargetBoardStatus")->trigger();
}

// A byte read is two exchanges (address high byte echoed, low byte answered with the data).
void printPasses(const PassFigures& figures) {
    const double passLimit = wireLimit / (2 * figures.bytesPerPass);
    std::printf("%s ONLINE, CPU:%*s%6.2f %%\n", figures.name,
                std::max(0, 22 - int(std::strlen(figures.name))), "", 100 * figures.cpuShare);
    std::printf(
        "  passes:                          %6.1f a second (wire limit %.1f for %.0f bytes "
        "read, %.0f %%)\n",
        figures.passesPerSecond, passLimit, figures.bytesPerPass,
        100 * figures.passesPerSecond / passLimit);
}

// The window's CPU per exchange and its share of a core, and the raw loop's in the slices
// between; the ratio is the median of the slices' paired ratios, with their spread.
void printExchangeCpu(const std::vector<ExchangeCpu>& figures, const CorePlacement& placement) {
    std::printf(
        "CPU per exchange ONLINE at 9600 baud, no trace sink attached, %s, medians of %d slices "
        "of %d ms, each window's paired with the raw poll-and-read loop's on the same line; "
        "x raw is the median of the paired ratios, with the middle half of them (target: at most "
        "1.3 x raw and under 2 %% of a core):\n",
        placement.description().c_str(), exchangeRounds > 0 ? exchangeRounds : measureMs / sliceMs,
        sliceMs);
    std::printf("  %-36s %11s %8s %8s %8s %8s %16s %10s\n", "", "exchanges/s", "CPU us", "user us",
                "raw us", "raw user", "x raw (middle)", "of a core");
    for (const ExchangeCpu& f : figures) {
        std::printf("  %-36s %11.1f %8.1f %8.1f %8.1f %8.1f %5.2f (%.2f-%.2f) %8.2f %%\n",
                    f.name.c_str(), f.exchangesPerSecond, f.microsPerExchange, f.userMicros,
                    f.rawMicros, f.rawUserMicros, f.ratio, f.lowerQuartile, f.upperQuartile,
                    100 * f.cpuShare);
    }
}

// The trend window, opened from the Window menu, sampling every named cell (`all`) or those it
// chooses at first.
screens::frmTrends* openTrends(shell::frmMDIMain& window, bool all) {
    window.findChild<QAction*>("mnuWindowTrends")->trigger();
    auto* trends = window.findChild<screens::frmTrends*>("frmTrends");
    auto* cells = trends->findChild<QTableWidget*>("grdTrendCells");
    for (int row = 0; all && row < cells->rowCount(); ++row) {
        cells->item(row, 0)->setCheckState(Qt::Checked);
    }
    return trends;
}

// Memory bytes one trend pass reads: each cell's size.
int bytesPerTrendPass(const screens::frmTrends& trends) {
    int bytes = 0;
    for (const core::TrendCell& cell : trends.chosenCells()) {
        bytes += link::parseBoardAddress(cell.address)->size();
    }
    return bytes;
}

struct TrendFigures {
    std::size_t cells = 0;
    double offlineShare = 0;  // the trend window's part, beside the main display OFFLINE
    double onlineShare = 0;   // its part while it samples beside the main display ONLINE
    double passesPerSecond = 0;
    int exchangesPerPass = 0;
    double mainPassesAlone = 0;  // the main display's passes a second without it
    double mainPassesBeside = 0;
};

// The main display's passes a second, counted by its reads of B1003 (the offset's sign), which
// no trend cell reads.
double mainDisplayPasses(const ExchangeCounter& counter, long long before) {
    return (counter.bytesReadAt(1003) - before) / (measureMs / 1000.0);
}

struct Program {
    core::ConsolePrompter prompter{std::cerr, std::cin, false};
    NoDialogs dialogs;
    link::SteadyClock clock;
    qtcore::QtEventPump events;
    qtcore::QtSerialPort serial;
    shell::frmMDIMain window;

    explicit Program(const std::filesystem::path& folder)
        : serial(core::Places::portable(folder).portsFolder()),
          window({core::Places::portable(folder), prompter, dialogs, clock, events, serial},
                 screens::windowFactory()) {
        window.resize(1024, 740);
        window.show();
    }
};

// Tells the board where the PC cable is: the PMT window reads through the CAL PORT.
void moveCable(testing::ChildProcess& board, const char* port) {
    const std::string command = std::string("cable ") + port + "\n";
    if (!board.writeInput(command, 5s) || board.readLine(5s) != std::optional<std::string>("ok")) {
        std::fprintf(stderr, "varnox-board did not take %s", command.c_str());
        std::exit(1);
    }
}

// Shows the child window, lets it check its port and read its first pass, and measures it.
ExchangeCpu measureChild(shell::frmMDIMain& window, shell::ChildWindow child, const char* name,
                         RawLoop& raw) {
    window.ShowChild(child);
    cpuShareOver(2000);
    return measureExchangeCpu(name, window.link(), raw);
}

// The CPU per exchange of every live window after the main display, and nothing else.
void measureExchangeCpuOnly(shell::frmMDIMain& window, testing::ChildProcess& board, RawLoop& raw,
                            std::vector<ExchangeCpu>& figures) {
    const auto measureIfChosen = [&](shell::ChildWindow child, const char* name) {
        if (chosen(name)) figures.push_back(measureChild(window, child, name, raw));
    };
    measureIfChosen(shell::ChildWindow::Timing, "Machine Timing");
    for (const PassScreen& screen : passScreens) measureIfChosen(screen.child, screen.name);
    moveCable(board, "cal");
    measureIfChosen(shell::ChildWindow::PMT, "PMT set-up");
    moveCable(board, "prog");
    if (!chosen("Target Board Interface")) return;
    window.ShowChild(shell::ChildWindow::MainDisplay);
    QTimer::singleShot(0, &window, [&] {
        cpuShareOver(2000);  // the codes and the identity first
        figures.push_back(measureExchangeCpu("Target Board Interface", window.link(), raw));
        if (auto* ok = window.findChild<QPushButton*>("cmdOk")) ok->click();
    });
    window.findChild<QAction*>("mnuViewTargetBoardStatus")->trigger();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool exchangeCpuOnly = argc > 1 && std::strcmp(argv[1], "--exchange-cpu") == 0;
    if (exchangeCpuOnly) {
        exchangeRounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
        chosenWindows.assign(argv + std::min(argc, 3), argv + argc);
    } else if (argc > 1) {
        measureMs = 1000 * std::max(1, std::atoi(argv[1]));
    }
    testing::TempFolder folder;

    double offlineShare = 0;
    TrendFigures trend;
    if (!exchangeCpuOnly) {
        Program program(folder.path());
        cpuShareOver(1000);  // let start-up settle
        offlineShare = cpuShareOver(measureMs);
        openTrends(program.window, true);
        cpuShareOver(1000);
        trend.offlineShare = cpuShareOver(measureMs) - offlineShare;
    }

    const std::string boardProgram =
        (std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) /
         "varnox-board")
            .string();
    const CorePlacement placement;
    placement.beforeStartingBoard();
    testing::ChildProcess child(
        {boardProgram, "--com", "1", "--folder", folder.path().string(), "--baud", "9600", "--set",
         "B595=170", "--set", "W580=600", "--set", "D1100=123456", "--set", "F42=1", "--machine",
         "--control"},
        testing::ChildProcess::Input::Pipe);
    placement.afterStartingBoard();
    const auto ready = child.readLine(10s);
    if (!ready || ready->rfind("ready ", 0) != 0) {
        std::fprintf(stderr, "varnox-board did not start\n");
        return 1;
    }
    RawLoop raw(ready->substr(6));
    std::vector<ExchangeCpu> exchangeCpu;
    double timingPassesPerSecond = 0;
    double timingShare = 0;
    std::vector<PassFigures> passFigures;
    {
        // Declared first, so that it outlives the window whose link reports to it.
        ExchangeCounter counter;
        Program program(folder.path());
        link::RSComm& link = program.window.link();
        program.window.findChild<QAction*>("mnuViewOnline")->trigger();
        if (!link.OnlineMode) return 1;
        cpuShareOver(1000);
        if (chosen("Main Display")) {
            exchangeCpu.push_back(measureExchangeCpu("Main Display", link, raw));
        }
        if (exchangeCpuOnly) {
            measureExchangeCpuOnly(program.window, child, raw, exchangeCpu);
            printExchangeCpu(exchangeCpu, placement);
            return 0;
        }

        // The trend window beside the main display, the counter on the wire.
        counter.attachTo(link);
        long long mainBefore = counter.bytesReadAt(1003);
        const double onlineShare = cpuShareOver(measureMs);
        trend.mainPassesAlone = mainDisplayPasses(counter, mainBefore);

        screens::frmTrends* trends = openTrends(program.window, true);
        long long trendPasses = 0;
        QObject::connect(trends, &screens::frmTrends::passSampled, [&] { ++trendPasses; });
        cpuShareOver(2000);
        trendPasses = 0;
        mainBefore = counter.bytesReadAt(1003);
        trend.onlineShare = cpuShareOver(measureMs) - onlineShare;
        trend.cells = trends->chosenCells().size();
        trend.passesPerSecond = trendPasses / (measureMs / 1000.0);
        trend.exchangesPerPass = 2 * bytesPerTrendPass(*trends);
        trend.mainPassesBeside = mainDisplayPasses(counter, mainBefore);
        trends->close();
        link.removeTraceSink(&counter);

        exchangeCpu.push_back(
            measureChild(program.window, shell::ChildWindow::Timing, "Machine Timing", raw));
        counter.attachTo(link);
        long long before = counter.speedReads;
        timingShare = cpuShareOver(measureMs);
        timingPassesPerSecond = (counter.speedReads - before) / 2.0 / (measureMs / 1000.0);
        link.removeTraceSink(&counter);

        for (const PassScreen& screen : passScreens) {
            exchangeCpu.push_back(measureChild(program.window, screen.child, screen.name, raw));
            counter.attachTo(link);
            passFigures.push_back(measureRunningPasses(screen.name, counter, screen.markerCell));
            link.removeTraceSink(&counter);
        }

        moveCable(child, "cal");
        exchangeCpu.push_back(
            measureChild(program.window, shell::ChildWindow::PMT, "PMT set-up", raw));
        moveCable(child, "prog");
        program.window.ShowChild(shell::ChildWindow::MainDisplay);

        measureTargetBoard(program.window, counter, raw, exchangeCpu, passFigures);
    }
    child.terminate();
    child.finish(5s);

    const ExchangeCpu& mainDisplay = exchangeCpu.front();
    std::printf("main display, %d s each, CPU as a share of one core:\n", measureMs / 1000);
    std::printf("  OFFLINE:                         %6.2f %%\n", 100 * offlineShare);
    std::printf("  ONLINE, board at 9600 baud:      %6.2f %%\n", 100 * mainDisplay.cpuShare);
    std::printf("ONLINE exchange rate:              %6.0f a second (wire limit %.0f, %.0f %%)\n",
                mainDisplay.exchangesPerSecond, wireLimit,
                100 * mainDisplay.exchangesPerSecond / wireLimit);
    std::printf("  about %.0f board reads a second (%d reads, %d exchanges a pass)\n",
                mainDisplay.exchangesPerSecond / exchangesPerPass * readsPerPass, readsPerPass,
                exchangesPerPass);
    const double passLimit = wireLimit / timingExchangesPerPass;
    std::printf("Machine Timing ONLINE, CPU:        %6.2f %%\n", 100 * timingShare);
    std::printf(
        "  status passes:                   %6.1f a second (wire limit %.1f for %d reads, "
        "%.0f %%)\n",
        timingPassesPerSecond, passLimit, timingReadsPerPass,
        100 * timingPassesPerSecond / passLimit);
    for (const PassFigures& figures : passFigures) printPasses(figures);
    const double trendExchanges = trend.passesPerSecond * trend.exchangesPerPass;
    std::printf("Trends beside the main display, %zu cells every 1 s:\n", trend.cells);
    std::printf("  its CPU OFFLINE (not sampling):  %6.2f %%\n", 100 * trend.offlineShare);
    std::printf("  its CPU ONLINE, sampling:        %6.2f %%\n", 100 * trend.onlineShare);
    std::printf(
        "  its wire load:                   %6.1f exchanges a second (%.1f passes of %d, %.1f "
        "%% of the wire limit)\n",
        trendExchanges, trend.passesPerSecond, trend.exchangesPerPass,
        100 * trendExchanges / wireLimit);
    std::printf("  main display passes:             %6.1f a second beside it, %.1f alone\n",
                trend.mainPassesBeside, trend.mainPassesAlone);
    printExchangeCpu(exchangeCpu, placement);
    return 0;
}
