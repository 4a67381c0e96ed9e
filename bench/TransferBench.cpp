// A full PROG upload and download, and a compare of the PROG group, through RSComm and
// QSerialPort against varnox-board pacing its wire at 9600 baud, against the wire time of the
// fewest exchanges the protocol allows for the same work; then the download and the upload
// again verified (each value read back, each value read until two readings agree), against
// the unverified runs. Prints the figures; not a test.
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <iostream>

#include "../tests/support/TempFolder.h"
#include "BenchBoard.h"
#include "core/BoardComparison.h"
#include "core/ConsolePrompter.h"
#include "core/ParameterTransfer.h"
#include "core/Places.h"
#include "link/BoardAddress.h"
#include "link/RSComm.h"
#include "qtcore/QtSerialPort.h"

namespace {

using namespace varnox;
using Clock = std::chrono::steady_clock;
using core::TransferRequest;

// One exchange is a byte each way: twenty bits on the wire.
constexpr double exchangeSeconds = 20.0 / 9600.0;
constexpr double target = 1.1;

class ExchangeCounter final : public link::TraceSink {
public:
    int sent = 0;
    void traced(link::Duration, link::TraceDirection direction, std::uint8_t) override {
        if (direction == link::TraceDirection::Sent) ++sent;
    }
};

// ---- the fewest exchanges the protocol allows ------------------------------------------
// A mode select is two exchanges (attention, mode byte). A memory read costs two exchanges a
// byte, a memory write three; a bit is written as its byte, read first. Every limit-switch
// command selects its own mode; the changing ones end with a ready wait of three exchanges
// on a board that is ready at once.

constexpr int modeSelect = 2;
constexpr int readyWait = 3;
constexpr int scaleRead = modeSelect + 2;
constexpr int channelCommand = modeSelect + 6 + readyWait;
constexpr int recall = modeSelect + 1 + 3;

int cellBytes(const std::string& address) {
    return link::parseBoardAddress(address)->size();
}

// Read mode, the PROG PORT's identity byte, then the rows a PROG upload reads; a compare of
// the PROG group reads no more.
int progRowsMinimum(const core::SetupRecord& record) {
    int exchanges = modeSelect + 2;
    for (int row = 0; row <= core::LastParam; ++row) {
        if (core::transfersRow(TransferRequest::ProgUpload, row)) {
            exchanges += 2 * cellBytes(record.ParamAddress[row]);
        }
    }
    return exchanges;
}

int uploadMinimum(const core::SetupRecord& record, int channelsWithSetpoint) {
    int exchanges = progRowsMinimum(record);
    exchanges += modeSelect + 19;                // the configuration
    exchanges += 2 * scaleRead;                  // scale factor and offset
    exchanges += 8 * recall;                     // a recall per channel,
    exchanges += channelsWithSetpoint * recall;  // two where there is a setpoint
    return exchanges;
}

int downloadMinimum(const core::SetupRecord& record) {
    int exchanges = modeSelect + 2 + modeSelect;  // the identity byte, then write mode
    for (int row = 0; row <= core::LastParam; ++row) {
        if (!core::transfersRow(TransferRequest::ProgDownload, row)) continue;
        const std::string& address = record.ParamAddress[row];
        // A bit: read mode, its byte, write mode again.
        if (address.find('.') != std::string::npos) exchanges += modeSelect + 2 + modeSelect;
        exchanges += 3 * cellBytes(address);
    }
    exchanges += 4 * channelCommand;                 // configuration blocks
    exchanges += modeSelect + 2 + readyWait;         // scale factor
    exchanges += scaleRead + channelCommand;         // channel 0's pulse train
    for (int channel = 1; channel < 8; ++channel) {  // a setpoint is cleared first
        const bool setpoint = record.Setpoint[channel] != 0 || record.Setpoint[channel + 8] != 0;
        exchanges += setpoint ? scaleRead + 2 * channelCommand : channelCommand;
    }
    return exchanges;
}

// ---- the run ----------------------------------------------------------------------------

struct Run {
    int exchanges = 0;
    double seconds = 0;
};

Run timedTransfer(link::RSComm& rs, ExchangeCounter& counter, TransferRequest request,
                  core::SetupRecord& record, const core::TransferOptions& options = {}) {
    core::ConsolePrompter prompter(std::cerr, std::cin, false);
    link::NoEventPump events;
    core::NoProgress progress;
    core::ParameterTransfer transfer(rs, prompter, events, progress);
    counter.sent = 0;
    const auto start = Clock::now();
    if (!transfer.run(request, record, options)) {
        std::fprintf(stderr, "the transfer failed\n");
        std::exit(1);
    }
    return {counter.sent, std::chrono::duration<double>(Clock::now() - start).count()};
}

Run timedCompare(link::RSComm& rs, ExchangeCounter& counter, const core::SetupRecord& record) {
    core::ConsolePrompter prompter(std::cerr, std::cin, false);
    link::NoEventPump events;
    core::NoProgress progress;
    core::BoardComparison comparison(rs, prompter, events, progress);
    counter.sent = 0;
    const auto start = Clock::now();
    const core::Comparison compared =
        comparison.compare(core::ComparedGroup::Prog, record, core::defaultSetupRecord());
    if (!compared.allEqual()) {
        std::fprintf(stderr, "the compare did not find the group equal\n");
        std::exit(1);
    }
    return {counter.sent, std::chrono::duration<double>(Clock::now() - start).count()};
}

void print(const char* name, const Run& run, int minimum) {
    const double wire = minimum * exchangeSeconds;
    std::printf(
        "%s: %d exchanges (protocol minimum %d), %.2f s against %.2f s on the wire: "
        "ratio %.3f (target at most %.1f)\n",
        name, run.exchanges, minimum, run.seconds, wire, run.seconds / wire, target);
}

// What verification costs: the same transfer verified against unverified, side by side.
void printVerified(const char* name, const Run& plain, const Run& verified) {
    std::printf(
        "%s verified: %d exchanges, %.2f s against %d exchanges, %.2f s unverified: "
        "time ratio %.2f\n",
        name, verified.exchanges, verified.seconds, plain.exchanges, plain.seconds,
        verified.seconds / plain.seconds);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::TempFolder folder;
    // Channel 1 carries a setpoint; the others are as the board starts.
    const bench::BenchBoard board(folder.path(), 1,
                                  {"--baud", "9600", "--pls", "single 1 345 165"});
    const core::Places places = core::Places::portable(folder.path());
    qtcore::QtSerialPort serial(places.portsFolder());
    core::ConsolePrompter prompter(std::cerr, std::cin, false);
    link::SteadyClock clock;
    link::RSComm rs(places.commSettingsFile(), prompter, clock);
    ExchangeCounter counter;
    rs.addTraceSink(&counter);
    rs.OpenRSComm(serial, {board.port(), "9600"});
    if (!rs.OnlineMode) return 1;

    core::SetupRecord record = core::defaultSetupRecord();
    const Run upload = timedTransfer(rs, counter, TransferRequest::ProgUpload, record);
    print("PROG upload", upload, uploadMinimum(record, 1));
    const Run download = timedTransfer(rs, counter, TransferRequest::ProgDownload, record);
    print("PROG download", download, downloadMinimum(record));
    const Run compare = timedCompare(rs, counter, record);
    print("PROG compare", compare, progRowsMinimum(record));

    core::TransferOptions verify;
    verify.verify = true;
    const Run verifiedDownload =
        timedTransfer(rs, counter, TransferRequest::ProgDownload, record, verify);
    printVerified("PROG download", download, verifiedDownload);
    // What the menu's and the CLI's download does: the snapshot first, then the verified write.
    core::Snapshots snapshots(folder.path() / "snapshots");
    core::TransferOptions keep = verify;
    keep.snapshots = &snapshots;
    const Run keptDownload =
        timedTransfer(rs, counter, TransferRequest::ProgDownload, record, keep);
    printVerified("PROG download with snapshot,", download, keptDownload);
    const Run verifiedUpload =
        timedTransfer(rs, counter, TransferRequest::ProgUpload, record, verify);
    printVerified("PROG upload", upload, verifiedUpload);
    rs.CloseRSComm();
    return 0;
}
