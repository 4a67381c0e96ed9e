// Uploads and downloads between the simulated board and a set-up record.
#include "core/ParameterTransfer.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "../support/LinkFixture.h"
#include "core/SetupFile.h"
#include "sim/LimitSwitch.h"

namespace varnox::testing {
namespace {

using core::TransferRequest;
using Events = std::vector<std::string>;

// Records what a window would show; asks to cancel once `cancelAfter` steps have passed.
class RecordingProgress final : public core::Progress {
public:
    // Every label set, in order, so a test can check the phases a transfer announced.
    std::vector<std::string> labels;
    // Stays -1 until setMaximum is called.
    int maximum = -1;
    int value = 0;
    // When empty, cancelling is never requested.
    std::optional<int> cancelAfter;

    void setLabel(const std::string& label) override { labels.push_back(label); }
    // Setting a maximum restarts the count at zero.
    void setMaximum(int m) override {
        maximum = m;
        value = 0;
    }
    void advance(int steps) override { value += steps; }
    // Once the count reaches the threshold, every later check also reports a cancel.
    bool cancelRequested() const override { return cancelAfter && value >= *cancelAfter; }
};

// A value that fits the row's cell and tells the rows apart.
std::int64_t valueFor(int row, std::int64_t seed) {
    // Bit addresses (those with a dot) get the seed's parity. Other cells get a value built from
    // the row, for example W1108 at row 14 with seed 3 gives 1403. The seeds 3, 5 and 6 used by
    // the tests give different values in every row, so rowsAlike shows which rows moved.
    const std::string& address = core::parameterAddress(row);
    if (address.find('.') != std::string::npos) return seed % 2;
    switch (address.front()) {
        case 'D':
            return row * 100000 + seed;
        case 'W':
            return row * 100 + seed;
        default:
            return (row + seed) % 250;
    }
}

// The box that the failing transfers in these tests end with.
link::Message errorBox() {
    return {"Error Processing Request\r\n\r\nProcess Not Complete", "VARNOX", link::Icon::Warning,
            link::Buttons::Ok};
}

class Transfer : public LinkFixture {
protected:
    // The limit switch sits on the same simulated board and clock as the link.
    sim::LimitSwitch pls{board, clock};
    RecordingProgress progress;
    core::SetupRecord record = core::defaultSetupRecord();
    // The transfer talks through the fixture's link, prompter and event log, and reports progress
    // to the recorder above.
    core::ParameterTransfer transfer{rs, prompter, events, progress};

    // Every transfer test starts with the link already online.
    void SetUp() override { goOnline(); }

    void fillBoard(std::int64_t seed) {
        for (int row = 0; row <= core::LastParam; ++row) {
            board.memory().setCell(core::parameterAddress(row), valueFor(row, seed));
        }
    }
    void fillRecord(std::int64_t seed) {
        for (int row = 0; row <= core::LastParam; ++row)
            record.ParamValue[row] = valueFor(row, seed);
    }
    // The rows whose board cell holds what the record holds.
    std::set<int> rowsAlike() const {
        std::set<int> rows;
        for (int row = 0; row <= core::LastParam; ++row) {
            if (board.memory().cell(core::parameterAddress(row)) == record.ParamValue[row]) {
                rows.insert(row);
            }
        }
        return rows;
    }
};

// Ranges are inclusive, and overlapping ranges merge into one set.
std::set<int> rowRange(std::initializer_list<std::pair<int, int>> ranges) {
    std::set<int> rows;
    for (const auto& [first, last] : ranges) {
        for (int row = first; row <= last; ++row) rows.insert(row);
    }
    return rows;
}

// The board uses seed 6 and the record seed 3, so after the upload the rows alike are exactly
// those that were read.
TEST_F(Transfer, ProgUploadReadsItsRowsAndTheLimitSwitch) {
    board.setCable(sim::Cable::Prog);
    fillBoard(6);
    fillRecord(3);
    pls.setScaleFactor(720);
    pls.setOffset(12);
    pls.setConfig(0, 6);   // channels
    pls.setConfig(1, 2);   // program
    pls.setConfig(9, 40);  // advance of channel 7
    pls.setSingleSetpoint(3, 100, 200);
    // Index 0 with index 8 holds a channel's two values, as 3 with 11 holds channel 3's ON and OFF
    // setpoints.
    record.Setpoint[0] = 20;  // the sync channel's divisions: a pulse train cannot be read back
    record.Setpoint[8] = 10;
    record.Setpoint[5] = 44;  // a channel the board has empty

    EXPECT_TRUE(transfer.run(TransferRequest::ProgUpload, record));

    // Rows 45 to 74 are not read here; the CAL group test below moves exactly those rows.
    EXPECT_EQ(rowsAlike(), rowRange({{0, 44}, {75, 77}}));
    EXPECT_EQ(record.ScaleFactor, 720);
    EXPECT_EQ(record.PlsOffset, 12);
    EXPECT_EQ(record.ChannelCount, 6);
    EXPECT_EQ(record.PlsProgram, 2);
    EXPECT_EQ(record.Advance[7], 40);
    EXPECT_EQ(record.Setpoint[3], 100);
    EXPECT_EQ(record.Setpoint[11], 200);
    EXPECT_EQ(record.Setpoint[0], 20) << "the sync channel's divisions were lost";
    EXPECT_EQ(record.Setpoint[8], 10);
    // The board's empty channel clears the record's setpoint to 0.
    EXPECT_EQ(record.Setpoint[5], 0);
    EXPECT_EQ(progress.maximum, 110);
    // One progress step for each parameter row from 0 to 77, then 16 during the channel phase.
    EXPECT_EQ(progress.value, 78 + 16);
    EXPECT_EQ(progress.labels,
              (std::vector<std::string>{"Uploading R6830 PLC Parameters, Please Standby...",
                                        "Uploading Timing Channels, Please Standby..."}));
    // An upload only reads the limit switch, so the switch logs no events.
    EXPECT_TRUE(pls.events().empty()) << "an upload programmed the limit switch";
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(Transfer, ProgDownloadWritesItsRowsAndProgramsTheLimitSwitch) {
    fillBoard(6);
    fillRecord(3);
    record.Setpoint[0] = 5;  // the sync pulse train: 5 on, 5 off
    record.Setpoint[8] = 5;
    record.Setpoint[3] = 100;
    record.Setpoint[11] = 200;
    record.Advance[0] = 9;

    EXPECT_TRUE(transfer.run(TransferRequest::ProgDownload, record));

    // A PROG download writes fewer rows than it reads: rows 0 to 11 and 40 to 44 keep the board's
    // seed-6 values.
    EXPECT_EQ(rowsAlike(), rowRange({{12, 39}, {75, 77}}));
    // The sync channel's 5 and 5 become a pulse train starting at 0.
    EXPECT_EQ(pls.describeChannel(0), "ch0 pulse start=0 on=5 off=5");
    EXPECT_EQ(pls.describeChannel(3), "ch3 single on=100 off=200");
    // A channel with no setpoints in the record is left empty.
    EXPECT_EQ(pls.describeChannel(4), "ch4 empty");
    // Advance[0] ends up in configuration slot 2. Slot 0 held the channel count in the upload test
    // above.
    EXPECT_EQ(pls.config()[2], 9);
    EXPECT_EQ(pls.config()[0], 8);
    EXPECT_EQ(progress.value, 78 + 16);
    EXPECT_TRUE(transfer.timingDownloaded());
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(Transfer, CalGroupMovesRows45To74Only) {
    board.setCable(sim::Cable::Cal);
    fillBoard(6);
    fillRecord(3);

    // The board's cable matches the CAL group here, so no cable box appears.
    EXPECT_TRUE(transfer.run(TransferRequest::CalUpload, record));
    EXPECT_EQ(rowsAlike(), rowRange({{45, 74}}));
    EXPECT_EQ(progress.maximum, 75);
    EXPECT_EQ(progress.value, 30);

    // Seed 5 differs from the board's values in every row, so the download's writes show up.
    fillRecord(5);
    EXPECT_TRUE(transfer.run(TransferRequest::CalDownload, record));
    EXPECT_EQ(rowsAlike(), rowRange({{45, 74}}));
    EXPECT_TRUE(pls.events().empty());
    // A CAL download leaves the limit switch and its channels alone.
    EXPECT_FALSE(transfer.timingDownloaded());
}

// After Cancel nothing more reaches the board, the limit switch included.
TEST_F(Transfer, CancelStopsAtTheNextRowAndSkipsTheLimitSwitch) {
    fillBoard(6);
    fillRecord(3);
    // PROG rows 0 to 11 are stepped over without writing, so 20 steps leave rows 12 to 19 written.
    progress.cancelAfter = 20;  // rows 0-19 scanned, rows 12-19 written

    EXPECT_FALSE(transfer.run(TransferRequest::ProgDownload, record));

    EXPECT_EQ(rowsAlike(), rowRange({{12, 19}}));
    EXPECT_TRUE(pls.events().empty());
    // cancelled() separates a user's cancel from a failure, which ends with a box instead.
    EXPECT_TRUE(transfer.cancelled());
    EXPECT_TRUE(prompter.shown().empty()) << "Cancel alone raises no box";
}

TEST_F(Transfer, WrongCableAsksUntilCancelledThenWritesNothing) {
    // A CAL cable on a PROG download makes the transfer ask for the PROG port.
    board.setCable(sim::Cable::Cal);
    fillBoard(6);
    fillRecord(3);
    // The cable box shows twice, so asking repeats until Cancel; the queued Ok then closes the
    // error box.
    prompter.respond([this](const link::Message&) { return link::Answer::Retry; });
    prompter.answer(link::Answer::Cancel);
    prompter.answer(link::Answer::Ok);

    EXPECT_FALSE(transfer.run(TransferRequest::ProgDownload, record));

    const link::Message cableBox{"Connect Cable to PROG PORT of R6830", "VARNOX",
                                 link::Icon::Warning, link::Buttons::RetryCancel};
    EXPECT_EQ(prompter.messages(), (std::vector<link::Message>{cableBox, cableBox, errorBox()}));
    // No row was written, since the cable check comes before any write.
    EXPECT_TRUE(rowsAlike().empty());
    EXPECT_TRUE(pls.events().empty());
}

// A read that fails is no reading of 0: the row keeps its value and the box follows.
TEST_F(Transfer, ARowThatCannotBeReadKeepsItsValueAndEndsWithTheErrorBox) {
    board.setCable(sim::Cable::Cal);
    fillRecord(3);
    // A marker value that no upload would produce, so a failed row that took a value is caught.
    record.ParamValue[46] = 77;
    board.memory().setCell("B56", 12);
    // The mode select and the CAL PORT's cell take four bytes, the bit of row 45 two; the
    // wrong echo falls on row 46's high byte.
    board.faults().wrongEchoOn = board.bytesReceived() + 4 + 2 + 1;
    // The board keeps answering, so the only box is the error box, and this Ok closes it.
    prompter.answer(link::Answer::Ok);

    EXPECT_FALSE(transfer.run(TransferRequest::CalUpload, record));

    EXPECT_EQ(record.ParamValue[46], 77);
    // Row 47 still holds its seed-3 value, so the upload stopped at the failed row.
    EXPECT_EQ(record.ParamValue[47], valueFor(47, 3)) << "the transfer went on after the failure";
    EXPECT_EQ(prompter.messages(), std::vector<link::Message>{errorBox()});
}

TEST_F(Transfer, ARefusedRowEndsTheDownloadWithTheErrorBox) {
    board.setCable(sim::Cable::Cal);
    fillRecord(3);
    record.ParamValue[50] = -4;  // no cell holds a negative number
    // One Ok answers the entry alert for the refused value, the other answers the error box.
    prompter.answer(link::Answer::Ok);
    prompter.answer(link::Answer::Ok);

    EXPECT_FALSE(transfer.run(TransferRequest::CalDownload, record));

    ASSERT_EQ(prompter.messages().size(), 2u);
    EXPECT_EQ(prompter.messages()[0].title, "ENTRY ALERT");
    EXPECT_EQ(prompter.messages()[1], errorBox());
    // Rows 45 to 49 were written before the refusal, and nothing after it.
    EXPECT_EQ(rowsAlike(), rowRange({{45, 49}}));
}

// The sync channel's pulse train stays on the board when the record has none, and one
// channel the board refuses does not keep the others from being programmed.
TEST_F(Transfer, ChannelDownloadSkipsAnEmptySyncChannelAndGoesOnPastARefusedOne) {
    // With the sync channel empty in the record, the board's own pulse train of 15 and 15 is kept.
    record.Setpoint[0] = 0;
    record.Setpoint[8] = 0;
    record.Setpoint[2] = 400;  // beyond the scale factor of 360
    record.Setpoint[10] = 10;
    record.Setpoint[3] = 100;
    record.Setpoint[11] = 200;
    prompter.answer(link::Answer::Ok);
    prompter.answer(link::Answer::Ok);

    // The download fails because of channel 2, yet channel 3 after it is still programmed.
    EXPECT_FALSE(transfer.run(TransferRequest::ProgDownload, record));

    EXPECT_EQ(pls.describeChannel(0), "ch0 pulse start=0 on=15 off=15");
    EXPECT_EQ(pls.describeChannel(3), "ch3 single on=100 off=200");
    ASSERT_EQ(prompter.messages().size(), 2u);
    EXPECT_EQ(prompter.messages()[0].title, "PLS Single Setpoint");
    EXPECT_EQ(prompter.messages()[1], errorBox());
}

TEST_F(Transfer, ALinkFailureKeepsWhatWasReadAndEndsWithTheErrorBox) {
    fillBoard(6);
    fillRecord(3);
    // The silence is counted in bytes from this point, like the wrong-echo fault above.
    board.faults().silentAfter = board.bytesReceived() + 2 * 2 + 2 + 10 * 4;  // mid row 10
    prompter.answer(link::Answer::Cancel);                                    // the no-reply box
    prompter.answer(link::Answer::Ok);

    EXPECT_FALSE(transfer.run(TransferRequest::ProgUpload, record));

    const std::set<int> alike = rowsAlike();
    // Rows read before the board fell silent keep what was read; row 11 was never reached.
    EXPECT_TRUE(alike.count(0) && alike.count(9));
    EXPECT_FALSE(alike.count(11));
    EXPECT_EQ(prompter.messages().back(), errorBox());
    // After the no-reply box is cancelled, the link stays in its failed state.
    EXPECT_TRUE(rs.CommError);
}

// Pulls the adapter out once the PC has selected `mode` on the board.
class UnplugAtMode final : public link::TraceSink {
public:
    UnplugAtMode(sim::InProcessBoardPort& port, std::uint8_t mode) : m_port(port), m_mode(mode) {}
    // A received 0x55 right after a sent 0xFF sets the flag, and the next byte sent is taken as
    // the mode select. If that byte equals the watched mode, the port is unplugged one byte later.
    void traced(link::Duration, link::TraceDirection direction, std::uint8_t byte) override {
        if (direction == link::TraceDirection::Received) {
            m_attentionTaken = m_lastSent == 0xFF && byte == 0x55;
            return;
        }
        if (m_attentionTaken && byte == m_mode) m_port.unplugAfter(1);
        // Any sent byte clears the flag, so only the byte directly after that exchange is compared
        // with the mode.
        m_attentionTaken = false;
        m_lastSent = byte;
    }

private:
    sim::InProcessBoardPort& m_port;
    std::uint8_t m_mode;
    std::uint8_t m_lastSent = 0;
    bool m_attentionTaken = false;
};

// A program that reconnects by itself shows no box for a vanished device, so the transfer's
// own box is all the user learns: it must come, and the transfer must not count as done.
TEST_F(Transfer, AnAdapterPulledOutMidwayEndsWithTheErrorBoxAlone) {
    constexpr std::uint8_t singleSetpointMode = 27;
    struct Case {
        const char* where;
        TransferRequest request;
        std::function<void()> pullOut;
    };
    // The sink is added only by the third case, so the first two unplug by byte count alone.
    UnplugAtMode atSetpoints(port, singleSetpointMode);
    const Case cases[] = {
        {"uploading the rows", TransferRequest::ProgUpload, [this] { port.unplugAfter(40); }},
        {"downloading the rows", TransferRequest::ProgDownload, [this] { port.unplugAfter(40); }},
        {"programming the limit switch", TransferRequest::ProgDownload,
         [&] { rs.addTraceSink(&atSetpoints); }},
    };
    // With no box on device loss, the transfer's error box is the only message each case expects.
    rs.setAskOnDeviceLoss(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        fillBoard(6);
        fillRecord(3);
        record.Setpoint[3] = 100;
        record.Setpoint[11] = 200;
        // Messages from the previous case are cleared, so each case's list stands on its own.
        prompter.clear();
        prompter.answer(link::Answer::Ok);
        c.pullOut();

        EXPECT_FALSE(transfer.run(c.request, record));

        // Removed before the next case so the sink cannot unplug the port again during goOnline.
        rs.removeTraceSink(&atSetpoints);
        EXPECT_EQ(prompter.messages(), std::vector<link::Message>{errorBox()});
        EXPECT_EQ(rs.failure(), link::ByteExchange::Failure::DeviceGone);
        // An empty verification summary shows the transfer did not count as done.
        EXPECT_TRUE(transfer.verificationSummary().empty());
        // Plugging back in and going online again lets the next case start from the same state.
        port.plugIn();
        goOnline();
    }
}

// Silences the board once the PC has selected the limit switch's scale factor read.
class SilenceAtScaleFactorRead final : public link::TraceSink {
public:
    explicit SilenceAtScaleFactorRead(sim::Board& board) : m_board(board) {}
    void traced(link::Duration, link::TraceDirection direction, std::uint8_t byte) override {
        if (direction == link::TraceDirection::Received) {
            m_attentionTaken = m_lastSent == 0xFF && byte == 0x55;
            return;
        }
        // Unlike UnplugAtMode, this keeps the device present but stops its answers, which leads to
        // the no-reply box.
        if (m_attentionTaken && byte == scaleFactorMode) m_board.faults().silent = true;
        m_attentionTaken = false;
        m_lastSent = byte;
    }

private:
    static constexpr std::uint8_t scaleFactorMode = 24;
    sim::Board& m_board;
    std::uint8_t m_lastSent = 0;
    bool m_attentionTaken = false;
};

// A failed read is no reading: the record keeps the scale factor and offset it had, while
// what was read before the failure (the configuration) is taken.
TEST_F(Transfer, TheScaleFactorAndOffsetAreKeptWhenTheirReadsFail) {
    pls.setScaleFactor(720);
    pls.setOffset(12);
    pls.setConfig(0, 6);
    record.ScaleFactor = 360;
    record.PlsOffset = 5;
    // Reads before the scale-factor select still get answers, so the channel count read before it
    // is taken.
    SilenceAtScaleFactorRead silence(board);
    rs.addTraceSink(&silence);
    prompter.answer(link::Answer::Cancel);  // the no-reply box
    prompter.answer(link::Answer::Ok);

    EXPECT_FALSE(transfer.run(TransferRequest::ProgUpload, record));
    rs.removeTraceSink(&silence);

    EXPECT_EQ(record.ChannelCount, 6);
    EXPECT_EQ(record.ScaleFactor, 360);
    EXPECT_EQ(record.PlsOffset, 5);
    // Cancel on the no-reply box ends the upload, and the error box follows.
    EXPECT_EQ(prompter.messages(), (std::vector<link::Message>{noReplyBox(), errorBox()}));
}

// A configuration the link refuses to send fails the download, but the channels are still
// programmed.
TEST_F(Transfer, ARefusedConfigurationStillProgramsTheChannels) {
    // A scale factor of 0 is refused before it is sent, which raises the "PLS Configuration" box.
    record.ScaleFactor = 0;
    record.Setpoint[3] = 100;
    record.Setpoint[11] = 200;
    // One Ok for the configuration box, one for the error box.
    prompter.answer(link::Answer::Ok);
    prompter.answer(link::Answer::Ok);

    EXPECT_FALSE(transfer.run(TransferRequest::ProgDownload, record));

    EXPECT_EQ(pls.describeChannel(3), "ch3 single on=100 off=200");
    ASSERT_EQ(prompter.messages().size(), 2u);
    EXPECT_EQ(prompter.messages()[0].title, "PLS Configuration");
    EXPECT_EQ(prompter.messages()[1], errorBox());
    // The channels count as downloaded even though the whole run returns false.
    EXPECT_TRUE(transfer.timingDownloaded());
}

// ---- verified transfers ----------------------------------------------------------------

core::TransferOptions verified() {
    core::TransferOptions options;
    options.verify = true;
    return options;
}

TEST_F(Transfer, AVerifiedProgDownloadReadsEveryValueBackAndSaysWhatItCouldNotCheck) {
    fillBoard(6);
    fillRecord(3);
    record.Setpoint[3] = 100;
    record.Setpoint[11] = 200;
    record.Advance[2] = 7;

    EXPECT_TRUE(transfer.run(TransferRequest::ProgDownload, record, verified()));

    EXPECT_EQ(rowsAlike(), rowRange({{12, 39}, {75, 77}}));
    EXPECT_EQ(pls.describeChannel(3), "ch3 single on=100 off=200");
    // 31 is rows 12 to 39 (28) plus rows 75 to 77 (3), the rows a PROG download writes.
    EXPECT_EQ(transfer.verificationSummary(),
              "31 parameter rows and the limit switch read back as written; channel 0's pulse "
              "train cannot be read back and was not verified.");
    // An empty mismatch means every read-back agreed.
    EXPECT_FALSE(transfer.mismatch());
    EXPECT_TRUE(prompter.shown().empty());
}

// The board acknowledges every byte of the write, so only the read-back shows the cell did
// not take it; nothing after that row reaches the board.
TEST_F(Transfer, AStuckCellEndsTheVerifiedDownloadWithTheRowAndBothValuesNamed) {
    fillBoard(6);
    fillRecord(3);
    board.faults().stuckCell = sim::BoardFaults::StuckCell{1108, 2};  // W1108, row 14
    prompter.answer(link::Answer::Ok);

    EXPECT_FALSE(transfer.run(TransferRequest::ProgDownload, record, verified()));

    // For row 14 at W1108 these are 1403 written and 1406 kept.
    const std::int64_t written = valueFor(14, 3);
    const std::int64_t kept = valueFor(14, 6);
    EXPECT_EQ(prompter.messages(),
              (std::vector<link::Message>{
                  {"The board did not take parameter 14 (Current shift rejects per pocket #1, "
                   "W1108).\r\n\r\nWritten: " +
                       std::to_string(written) + "\r\nRead back: " + std::to_string(kept) +
                       "\r\n\r\nThe download was stopped here.",
                   "Download Not Verified", link::Icon::Critical, link::Buttons::Ok}}));
    EXPECT_EQ(transfer.mismatch(),
              (core::Mismatch{"parameter 14 (Current shift rejects per pocket #1, W1108)", written,
                              kept}));
    // Rows 12 and 13 were written before row 14 failed its check, and row 14 itself kept the
    // board's value.
    EXPECT_EQ(rowsAlike(), rowRange({{12, 13}}));
    EXPECT_TRUE(pls.events().empty()) << "the limit switch was programmed after the mismatch";
}

TEST_F(Transfer, AnUnverifiedDownloadMissesTheStuckCell) {
    fillRecord(3);
    board.faults().stuckCell = sim::BoardFaults::StuckCell{1108, 2};

    EXPECT_TRUE(transfer.run(TransferRequest::ProgDownload, record));

    // Without verification the stuck row goes unnoticed and no summary is produced.
    EXPECT_FALSE(rowsAlike().contains(14));
    EXPECT_EQ(transfer.verificationSummary(), "");
}

// The limit switch is checked through its own reads: a channel that does not recall what
// was written ends the download there, naming the channel.
TEST_F(Transfer, AChannelThatKeepsItsOldSetpointEndsTheVerifiedDownload) {
    // The board starts with 10 and 20 on channel 2, and the deaf channel ignores the write, so the
    // read-back gives 10.
    pls.setSingleSetpoint(2, 10, 20);
    record.Setpoint[2] = 100;
    record.Setpoint[10] = 200;
    pls.faults().deafChannel = 2;
    prompter.answer(link::Answer::Ok);

    EXPECT_FALSE(transfer.run(TransferRequest::ProgDownload, record, verified()));

    EXPECT_EQ(transfer.mismatch(), (core::Mismatch{"the ON setpoint of channel 2", 100, 10}));
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages()[0].title, "Download Not Verified");
    // No event names channel 3, so nothing after channel 2 was programmed.
    EXPECT_TRUE(std::none_of(pls.events().begin(), pls.events().end(), [](const std::string& e) {
        return e.find("ch3") != std::string::npos;
    })) << "the download went on past the channel";
}

// One corrupted answer is outvoted by the readings after it; without verification it lands
// in the record.
TEST_F(Transfer, AVerifiedUploadReadsANoisyAnswerAgainUntilItSettles) {
    struct Case {
        bool verify;
        std::int32_t expected;
    };
    // Verified, the corrupted 301 is outvoted by the steady 300 that follows. Unverified, the
    // first reading is taken as it comes.
    for (const Case c : {Case{true, 300}, Case{false, 301}}) {
        SCOPED_TRACE(c.verify ? "verified" : "unverified");
        // The cell and the fault are set again on each pass, so both passes start from the same
        // board.
        board.memory().setCell("W1108", 300);
        board.faults().noisyRead = sim::BoardFaults::NoisyRead{1108, false};
        core::TransferOptions options;
        options.verify = c.verify;

        EXPECT_TRUE(transfer.run(TransferRequest::ProgUpload, record, options));

        EXPECT_EQ(record.ParamValue[14], c.expected);
    }
}

TEST_F(Transfer, AValueThatNeverReadsTheSameTwiceFailsTheUploadNamingItsAddress) {
    board.memory().setCell("W1108", 300);
    board.faults().noisyRead = sim::BoardFaults::NoisyRead{1108, true};
    // A marker in the next row shows whether the upload went on past row 14.
    record.ParamValue[15] = 77;
    prompter.answer(link::Answer::Ok);

    EXPECT_FALSE(transfer.run(TransferRequest::ProgUpload, record, verified()));

    EXPECT_EQ(prompter.messages(),
              (std::vector<link::Message>{
                  {"The value at parameter 14 (Current shift rejects per pocket #1, W1108) read "
                   "differently each time: 301, 300, 301, 300, 301.\r\n\r\nThe line may be "
                   "noisy. The upload was stopped here.",
                   "Upload Not Verified", link::Icon::Critical, link::Buttons::Ok}}));
    // The message lists the five readings the transfer gave up after.
    EXPECT_EQ(record.ParamValue[15], 77) << "the upload went on past the unsettled value";
}

// ---- snapshots and undo ----------------------------------------------------------------

class SnapshotTransfer : public Transfer {
protected:
    // Read by the clock lambda at each call; left at 0, so every snapshot here is stamped at
    // 18:20:00.
    int seconds = 0;
    // The fields follow std::tm, with the year counted from 1900 and the month from 0, so the file
    // name shows year and month differently from the raw values.
    core::Snapshots snapshots{folder.path() / "snapshots", [this] {
                                  std::tm time{};
                                  time.tm_year = 126;
                                  time.tm_mon = 11;
                                  time.tm_mday = 13;
                                  time.tm_hour = 18;
                                  time.tm_min = 20;
                                  time.tm_sec = seconds;
                                  return time;
                              }};

    // Verification plus a snapshot of the board's values before each download.
    core::TransferOptions keeping() {
        core::TransferOptions options = verified();
        options.snapshots = &snapshots;
        return options;
    }
    // Fails the test's expectations when no snapshot exists or its file cannot be read, and
    // returns a default record so the caller can go on.
    core::SetupRecord latestSnapshot(core::SnapshotGroup group) {
        const auto latest = snapshots.latest(group);
        EXPECT_TRUE(latest);
        std::string error;
        auto read = latest ? core::SetupFile::read(latest->file, error) : std::nullopt;
        EXPECT_TRUE(read) << error;
        return read.value_or(core::SetupRecord{});
    }
};

TEST_F(SnapshotTransfer, UndoWritesTheBoardsOldValuesBackAfterADownload) {
    fillBoard(6);
    pls.setSingleSetpoint(3, 100, 200);
    pls.setScaleFactor(720);
    fillRecord(3);
    // The download changes the scale factor from 720 to 360 and empties channel 3, so the undo has
    // something to restore.
    record.ScaleFactor = 360;
    record.Setpoint[3] = 0;  // channel 3 emptied by the download
    record.Setpoint[11] = 0;

    ASSERT_TRUE(transfer.run(TransferRequest::ProgDownload, record, keeping()));
    ASSERT_TRUE(transfer.snapshot());
    EXPECT_EQ(transfer.snapshot()->file.filename(), "2026-12-13_18-20-00_prog.sdt");
    EXPECT_EQ(transfer.snapshot()->time, "2026-12-13 18:20:00");
    EXPECT_EQ(pls.describeChannel(3), "ch3 empty");

    // The snapshot holds the board as it was before the download: seed-6 rows, channel 3 and the
    // scale factor of 720.
    core::SetupRecord undo = latestSnapshot(core::SnapshotGroup::Prog);
    // This run gets no snapshots in its options, so it keeps no snapshot of its own.
    EXPECT_TRUE(transfer.run(TransferRequest::ProgDownload, undo, verified()));

    fillRecord(6);
    // Every row reads seed 6 again, including the rows the download had written.
    EXPECT_EQ(rowsAlike(), rowRange({{0, 77}}));
    EXPECT_EQ(pls.describeChannel(3), "ch3 single on=100 off=200");
    EXPECT_EQ(pls.scaleFactor(), 720);
    EXPECT_EQ(snapshots.list().size(), 1u) << "the undo kept a snapshot of its own";
}

TEST_F(SnapshotTransfer, UndoOfTheLimitSwitchLeavesTheParameterRowsAlone) {
    fillBoard(6);
    pls.setSingleSetpoint(3, 100, 200);
    fillRecord(3);
    record.Setpoint[3] = 0;
    record.Setpoint[11] = 0;
    ASSERT_TRUE(transfer.run(TransferRequest::ProgDownload, record, keeping()));

    // The limit switch snapshot, downloaded with limitSwitchOnly, restores only the channels.
    core::SetupRecord undo = latestSnapshot(core::SnapshotGroup::Pls);
    core::TransferOptions options = verified();
    options.limitSwitchOnly = true;
    EXPECT_TRUE(transfer.run(TransferRequest::ProgDownload, undo, options));

    EXPECT_EQ(pls.describeChannel(3), "ch3 single on=100 off=200");
    // The rows keep the download's seed-3 values.
    EXPECT_EQ(rowsAlike(), rowRange({{12, 39}, {75, 77}})) << "the rows were written back too";
}

// A noisy line while the snapshot is read stops the download before its first write, and
// the box says so.
TEST_F(SnapshotTransfer, ASnapshotThatDoesNotSettleStopsTheDownloadBeforeAnyWrite) {
    fillBoard(6);
    fillRecord(3);
    // The read never settles, so the snapshot of the board's values cannot be taken.
    board.faults().noisyRead = sim::BoardFaults::NoisyRead{1108, true};
    prompter.answer(link::Answer::Ok);

    EXPECT_FALSE(transfer.run(TransferRequest::ProgDownload, record, keeping()));

    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages()[0].title, "Snapshot Not Verified");
    EXPECT_TRUE(
        prompter.messages()[0].text.ends_with("The download was stopped before it wrote anything."))
        << prompter.messages()[0].text;
    fillRecord(6);
    // Every row still holds seed 6, so nothing was written.
    EXPECT_EQ(rowsAlike(), rowRange({{0, 77}}));
}

// What cannot be kept is not overwritten: a failed snapshot writes nothing.
TEST_F(SnapshotTransfer, ASnapshotThatCannotBeWrittenStopsTheDownloadBeforeAnyWrite) {
    board.setCable(sim::Cable::Cal);
    fillBoard(6);
    fillRecord(3);
    // A plain file where the snapshot folder should go keeps the folder from being created.
    std::ofstream(folder.path() / "snapshots") << "a file where the folder should be";
    prompter.answer(link::Answer::Ok);

    EXPECT_FALSE(transfer.run(TransferRequest::CalDownload, record, keeping()));

    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_TRUE(prompter.messages()[0].text.starts_with(
        "Cannot keep the board's values before the download:"))
        << prompter.messages()[0].text;
    fillRecord(6);
    // Every row still holds seed 6, so the failed snapshot stopped the download before its first
    // write.
    EXPECT_EQ(rowsAlike(), rowRange({{0, 77}}));
}

}  // namespace
}  // namespace varnox::testing
