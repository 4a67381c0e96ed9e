// The cost of one record of a program dump: RSComm through QSerialPort against varnox-board
// on a pseudo-terminal, beside a minimal raw loop that sends each record with one write() and
// waits for its sum with poll(), to the same board, in one run: unpaced, and against a board
// pacing its wire at 9600 baud. Each is timed from the first record to the answered exit from
// program mode. Prints the medians of the rounds; not a test.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/support/TempFolder.h"
#include "BenchBoard.h"
#include "BenchLink.h"
#include "core/HexRecords.h"
#include "core/Places.h"
#include "core/ProgramTransfer.h"
#include "link/ProgramLoadRequest.h"
#include "link/RSComm.h"
#include "qtcore/QtSerialPort.h"

namespace {

using namespace varnox;
using bench::openRaw;
using bench::PauseCountingClock;
using bench::YesPrompter;
using Steady = std::chrono::steady_clock;

constexpr std::size_t recordBytes = 16;
constexpr std::uint16_t firstAddress = 0x2000;  // board type "4": 2000H-3FFFH
constexpr int unpacedRounds = 7;
constexpr std::size_t unpacedRecords = 512;
constexpr int pacedRounds = 3;
constexpr std::size_t pacedRecords = 96;

std::vector<std::uint8_t> recordData(std::size_t record) {
    std::vector<std::uint8_t> data(recordBytes);
    for (std::size_t i = 0; i < recordBytes; ++i) {
        data[i] = static_cast<std::uint8_t>((record * recordBytes + i) * 31 + 7);
    }
    return data;
}

std::uint16_t recordAddress(std::size_t record) {
    return static_cast<std::uint16_t>(firstAddress + record * recordBytes);
}

std::string imageHex(std::size_t records) {
    std::string text;
    for (std::size_t r = 0; r < records; ++r) {
        text += core::hexDataRecord(recordAddress(r), recordData(r)) + "\r\n";
    }
    return text + std::string(core::hexEndRecord) + "\r\n";
}

// The time from the first record to the identity writes (after the exit), the fixed pauses
// between them left out.
class RecordTimes final : public core::ProgramTransferObserver {
public:
    explicit RecordTimes(const PauseCountingClock& clock) : m_clock(clock) {}
    void programProgress(const core::ProgramTransferState& state, std::size_t,
                         std::size_t) override {
        const auto now = Steady::now() - m_clock.paused;
        if (state.CurrentProgramAdd != " " && !m_started) {
            m_started = true;
            m_first = now;
        }
        if (state.WritingIdent && !m_ended) {
            m_ended = true;
            elapsed = now - m_first;
        }
    }
    Steady::duration elapsed{};

private:
    const PauseCountingClock& m_clock;
    bool m_started = false;
    bool m_ended = false;
    Steady::time_point m_first;
};

double seconds(Steady::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Microseconds a record through the link.
double linkPerRecord(const std::filesystem::path& folder, int port, std::size_t records) {
    const core::Places places = core::Places::portable(folder);
    qtcore::QtSerialPort serial(places.portsFolder());
    YesPrompter prompter;
    PauseCountingClock clock;
    link::NoEventPump events;
    link::RSComm rs(places.commSettingsFile(), prompter, clock);
    rs.OpenRSComm(serial, {port, "9600"});
    if (!rs.OnlineMode) std::exit(1);
    core::Connection connection(rs, serial, prompter);
    core::ProgramTransfer programs(rs, connection, prompter, events);
    RecordTimes times(clock);
    programs.setProgramObserver(&times);
    programs.DownloadFile(folder / "P.TVR");
    if (!programs.DumpProgram()) std::exit(1);
    programs.setProgramObserver(nullptr);
    rs.CloseRSComm();
    return seconds(times.elapsed) * 1e6 / static_cast<double>(records);
}

// Sends the bytes in one write and waits up to 1 s for one byte back.
std::uint8_t rawSend(int fd, const std::vector<std::uint8_t>& bytes) {
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        std::exit(1);
    }
    pollfd ready{fd, POLLIN, 0};
    std::uint8_t reply = 0;
    if (::poll(&ready, 1, 1000) != 1 || ::read(fd, &reply, 1) != 1) std::exit(1);
    return reply;
}

// Microseconds a record with write(), poll() and read() only: the load request in write mode,
// program mode, the records, the exit.
double rawPerRecord(const std::string& device, std::size_t records) {
    const int fd = openRaw(device);
    rawSend(fd, {0xFF});
    rawSend(fd, {0x02});
    for (const std::uint8_t byte :
         {static_cast<std::uint8_t>(link::loadRequestByte >> 8),
          static_cast<std::uint8_t>(link::loadRequestByte & 0xFF), link::loadRequestValue}) {
        rawSend(fd, {byte});
    }
    rawSend(fd, {0xFF});
    rawSend(fd, {link::programModeByte});
    const auto start = Steady::now();
    for (std::size_t r = 0; r < records; ++r) {
        const std::uint16_t address = recordAddress(r);
        std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(recordBytes),
                                        static_cast<std::uint8_t>(address >> 8),
                                        static_cast<std::uint8_t>(address & 0xFF)};
        const auto data = recordData(r);
        bytes.insert(bytes.end(), data.begin(), data.end());
        rawSend(fd, bytes);
    }
    if (rawSend(fd, {0xFF}) != 0x55) std::exit(1);
    const double elapsed = seconds(Steady::now() - start);
    ::close(fd);
    return elapsed * 1e6 / static_cast<double>(records);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Alternates which runs first, so that a busy moment of the machine hits both alike.
void compare(const char* label, const std::filesystem::path& folder, const bench::BenchBoard& board,
             std::size_t records, int rounds) {
    testing::writeFile(folder / "P.HEX", imageHex(records));
    std::vector<double> link;
    std::vector<double> raw;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2) raw.push_back(rawPerRecord(board.device(), records));
        link.push_back(linkPerRecord(folder, board.port(), records));
        if (!(round % 2)) raw.push_back(rawPerRecord(board.device(), records));
    }
    const double l = median(link);
    const double r = median(raw);
    std::printf(
        "%s, %zu records of %zu bytes, medians of %d rounds: RSComm %.0f us a record, raw "
        "one-write loop %.0f us: %+.0f us, ratio %.2f\n",
        label, records, recordBytes, rounds, l, r, l - r, l / r);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::TempFolder folder;
    folder.write("P.TVR", "4\r\n");
    folder.write("P.REV", "BENCH   0102\r\n");
    const bench::BenchBoard unpaced(folder.path(), 1, {});
    const bench::BenchBoard paced(folder.path(), 2, {"--baud", "9600"});
    compare("unpaced  ", folder.path(), unpaced, unpacedRecords, unpacedRounds);
    compare("9600 baud", folder.path(), paced, pacedRecords, pacedRounds);
    return 0;
}
