// A full program dump and upload of an 8 KiB and a 24 KiB image through RSComm and
// QSerialPort against varnox-board pacing its wire at 9600 baud, against the wire time the
// protocol needs at the least: a dump record of n bytes costs n + 3 bytes out and its sum
// back, an uploaded byte two exchanges. Prints the figures; not a test.
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "../tests/support/TempFolder.h"
#include "BenchBoard.h"
#include "BenchLink.h"
#include "core/HexRecords.h"
#include "core/Places.h"
#include "core/ProgramTransfer.h"
#include "link/RSComm.h"
#include "qtcore/QtSerialPort.h"

namespace {

using namespace varnox;
using bench::openRaw;
using bench::PauseCountingClock;
using bench::YesPrompter;
using Steady = std::chrono::steady_clock;

constexpr double byteSeconds = 10.0 / 9600.0;  // start, eight data bits, stop
constexpr double target = 1.1;
constexpr std::size_t recordBytes = 16;

// When the first record began and when the memory part ended.
class RecordTimes final : public core::ProgramTransferObserver {
public:
    void programProgress(const core::ProgramTransferState& state, std::size_t done,
                         std::size_t total) override {
        const auto now = Steady::now();
        if (state.CurrentProgramAdd != " " && !started) {
            started = true;
            first = now;
        }
        if (state.WritingIdent || (done == total && !state.InProgramMode)) last = now;
    }
    bool started = false;
    Steady::time_point first;
    Steady::time_point last;
};

std::string imageHex(std::size_t size) {
    std::string text;
    for (std::size_t offset = 0; offset < size; offset += recordBytes) {
        std::vector<std::uint8_t> data(recordBytes);
        for (std::size_t i = 0; i < recordBytes; ++i) {
            data[i] = static_cast<std::uint8_t>((offset + i) * 31 + 7);
        }
        text += core::hexDataRecord(static_cast<std::uint16_t>(0x2000 + offset), data) + "\r\n";
    }
    return text + std::string(core::hexEndRecord) + "\r\n";
}

void print(const char* what, std::size_t size, double seconds, double minimumBytes) {
    const double wire = minimumBytes * byteSeconds;
    std::printf(
        "%s %2zu KiB: %.2f s against %.2f s on the wire: ratio %.3f (target at most %.1f)\n", what,
        size / 1024, seconds, wire, seconds / wire, target);
}

double secondsBetween(Steady::time_point from, Steady::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

void run(core::ProgramTransfer& rs, PauseCountingClock& clock, const testing::TempFolder& folder,
         char boardType, std::size_t size) {
    const std::string name = std::string("P") + boardType;
    folder.write(name + ".TVR", std::string(1, boardType) + "\r\n");
    folder.write(name + ".REV", "BENCH   0102\r\n");
    folder.write(name + ".HEX", imageHex(size));
    const auto program = folder.path() / (name + ".TVR");

    RecordTimes dumpTimes;
    rs.setProgramObserver(&dumpTimes);
    rs.DownloadFile(program);
    const auto pausedBefore = clock.paused;
    if (!rs.DumpProgram()) std::exit(1);
    // Each record: its n bytes, length and address out, the sum back; then the exit's two.
    const double records = static_cast<double>(size / recordBytes);
    const double dumpSeconds = secondsBetween(dumpTimes.first, dumpTimes.last) -
                               std::chrono::duration<double>(clock.paused - pausedBefore).count();
    print("dump  ", size, dumpSeconds, records * (recordBytes + 4) + 2);

    RecordTimes uploadTimes;
    rs.setProgramObserver(&uploadTimes);
    rs.UploadFile(program);
    rs.setInUploadMode(true);
    if (!rs.UploadProgram()) std::exit(1);
    print("upload", size, secondsBetween(uploadTimes.first, uploadTimes.last),
          4.0 * static_cast<double>(size));
    rs.setProgramObserver(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::TempFolder folder;
    const bench::BenchBoard board(folder.path(), 1, {"--baud", "9600"});
    const core::Places places = core::Places::portable(folder.path());
    qtcore::QtSerialPort serial(places.portsFolder());
    YesPrompter prompter;
    PauseCountingClock clock;
    link::NoEventPump events;
    link::RSComm rs(places.commSettingsFile(), prompter, clock);
    rs.OpenRSComm(serial, {board.port(), "9600"});
    if (!rs.OnlineMode) return 1;
    core::Connection connection(rs, serial, prompter);
    core::ProgramTransfer programs(rs, connection, prompter, events);
    run(programs, clock, folder, '4', 8 * 1024);   // K7121: 2000H-3FFFH
    run(programs, clock, folder, '3', 24 * 1024);  // K7114: 2000H-7FFFH
    rs.CloseRSComm();
    return 0;
}
