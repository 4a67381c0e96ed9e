/*
 * Moves the set-up record's parameter rows between the board and the record, and for the PROG
 * group also the limit switch's configuration and timing channels. run resets the per-run state
 * and checks the cable. For a download that keeps snapshots, it then uploads the group into a copy
 * through the same row path. After that it moves the rows and finally the timing. Cancellation
 * (m_cancelRequested) and failure (m_transferFailed or the link's CommError) are checked before
 * each row and channel, so nothing more is written once either is set. stopOn records a specific
 * message box, which run then shows in place of the generic error box. The free functions do one
 * row's or one channel's read or write the way the transfers do.
 */
#include "ParameterTransfer.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <tuple>
#include <vector>

#include "CablePort.h"
#include "ChannelRecall.h"
#include "link/Numbers.h"

namespace varnox::core {
namespace {

// Setpoint holds each channel's ON point at [channel] and its OFF point at [channel + channels].
constexpr int channels = link::LimitSwitch::ChannelCount;
// The CAL group's rows, 45-74, are moved in both directions.
constexpr int calFirstRow = 45;
constexpr int calLastRow = 74;
// Progress steps that a PROG transfer adds beyond its rows for the limit switch's configuration
// and channels.
constexpr int progTimingSteps = 33;

struct RowRange {
    int first;
    int last;
    bool contains(int row) const { return row >= first && row <= last; }
};

// The rows the progress bar counts, whether or not each is moved.
RowRange scannedRows(TransferRequest request) {
    // A PROG transfer scans every row and advances the bar even for the rows that transfersRow
    // skips.
    return isProgGroup(request) ? RowRange{0, LastParam} : RowRange{calFirstRow, calLastRow};
}

// Clamps instead of wrapping: a double word's 4294967295 becomes 2147483647, not -1.
std::int32_t asInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int16_t& onSetpoint(SetupRecord& record, int channel) {
    return record.Setpoint[static_cast<std::size_t>(channel)];
}
std::int16_t& offSetpoint(SetupRecord& record, int channel) {
    return record.Setpoint[static_cast<std::size_t>(channel + channels)];
}
ChannelSetpoints channelSetpoints(const SetupRecord& record, int channel) {
    return {record.Setpoint[static_cast<std::size_t>(channel)],
            record.Setpoint[static_cast<std::size_t>(channel + channels)]};
}

}  // namespace

// The value-initialised array leaves unset slots at 0. Advances 0-3 go to indices 1-4 and the rest
// start at 6, so index 5 is never set.
link::LimitSwitch::ConfigDownload limitSwitchConfiguration(const SetupRecord& record) {
    link::LimitSwitch::ConfigDownload config{};
    config[0] = record.PlsProgram;
    for (int c = 0; c < 4; ++c) config[1 + c] = record.Advance[c];
    for (int c = 4; c < channels; ++c) config[2 + c] = record.Advance[c];
    config[18] = record.ChannelCount;
    return config;
}

void takeLimitSwitchConfiguration(const link::LimitSwitch::ConfigUpload& values,
                                  SetupRecord& record) {
    // The upload's layout differs from the download's: [0] is the channel count, [1] the program,
    // and the advances sit at c + 2.
    record.ChannelCount = static_cast<std::int16_t>(values[0]);
    record.PlsProgram = static_cast<std::int16_t>(values[1]);
    for (int c = 0; c < channels; ++c) record.Advance[c] = static_cast<std::int16_t>(values[c + 2]);
}

link::BoardRead readParameterRow(link::RSComm& link, const std::string& address) {
    return link.readCell(address);
}

std::int32_t parameterValue(std::int64_t boardValue) {
    return asInt32(boardValue);
}

// Only WriteResult::Written counts as success. knownValue is passed through to RSWrite unchanged.
bool writeParameterRow(link::RSComm& link, const std::string& address, std::int32_t value,
                       std::string_view knownValue) {
    return link.RSWrite(address, link::numberText(value), knownValue) == link::WriteResult::Written;
}

ChannelRecallOutcome recallChannelSetpoints(link::RSComm& link, int channel,
                                            ChannelSetpoints& setpoints,
                                            const std::function<bool()>& beforeRecall) {
    // One recall per edge. beforeRecall runs before each recall, so a Cancel between the two stops
    // the read. Any recall that names no edge ends at once with Empty.
    for (int recall = 0; recall < 2; ++recall) {
        if (!beforeRecall()) return ChannelRecallOutcome::Stopped;
        if (!link.RecallChannel(channel)) return ChannelRecallOutcome::Failed;
        const RecalledEdge edge =
            takeRecalledPoint(channel, link.ChannelRecallState(), link.ChannelRecallPos(),
                              setpoints, SyncChannelReading::KeepDivisions);
        if (edge == RecalledEdge::None) return ChannelRecallOutcome::Empty;
    }
    return ChannelRecallOutcome::Read;
}

// Channel 0 carries the sync pulse train; without divisions in the record the board keeps
// the one it has.
bool writeChannelSetpoints(link::RSComm& link, int channel, ChannelSetpoints setpoints) {
    const auto [on, off] = setpoints;
    // For channel 0, both points at 0 sends nothing and counts as success. Otherwise the points go
    // out as a pulse train.
    if (channel == 0) return (on == 0 && off == 0) || link.PulseTrain(0, on, off, 0);
    // Any nonzero point is written as a single setpoint, so (0, 120) is still written. Only 0/0
    // clears the channel.
    if (on != 0 || off != 0) return link.SingleSetpoint(channel, on, off, true);
    return link.ClearPLSChan(channel);
}

bool isUpload(TransferRequest request) {
    return request == TransferRequest::ProgUpload || request == TransferRequest::CalUpload;
}

bool isProgGroup(TransferRequest request) {
    return request == TransferRequest::ProgUpload || request == TransferRequest::ProgDownload;
}

// CalDownload breaks out to the last return, which also serves any value outside the four.
std::string transferLabel(TransferRequest request) {
    switch (request) {
        case TransferRequest::ProgUpload:
            return "Uploading R6830 PLC Parameters, Please Standby...";
        case TransferRequest::CalUpload:
            return "Uploading K6230 CAL Parameters, Please Standby...";
        case TransferRequest::ProgDownload:
            return "Downloading R6830 PLC Parameters, Please Standby...";
        case TransferRequest::CalDownload:
            break;
    }
    return "Downloading K6230 CAL Parameters, Please Standby...";
}

// Gives LastParam + 33 for the PROG group and 75 for the CAL group.
int transferMaximum(TransferRequest request) {
    return isProgGroup(request) ? LastParam + progTimingSteps : 75;
}

SnapshotGroup snapshotGroup(TransferRequest download) {
    return isProgGroup(download) ? SnapshotGroup::Prog : SnapshotGroup::Cal;
}

// A PROG upload reads rows 0-44 and 75 up, but a PROG download writes only rows 12-39 and 75 up.
// Row 40, for example, is read but never written. Both CAL requests, and any other value, fall
// through to rows 45-74.
bool transfersRow(TransferRequest request, int row) {
    switch (request) {
        case TransferRequest::ProgUpload:
            return (row >= 0 && row <= 44) || (row >= 75 && row <= LastParam);
        case TransferRequest::ProgDownload:
            return (row >= 12 && row <= 39) || (row >= 75 && row <= LastParam);
        case TransferRequest::CalUpload:
        case TransferRequest::CalDownload:
            break;
    }
    return row >= calFirstRow && row <= calLastRow;
}

ParameterTransfer::ParameterTransfer(link::RSComm& link, link::Prompter& prompter,
                                     link::EventPump& events, Progress& progress)
    : m_link(link), m_prompter(prompter), m_events(events), m_progress(progress) {}

// Every piece of per-run state is reset, so one object can run several transfers in turn.
bool ParameterTransfer::run(TransferRequest request, SetupRecord& record,
                            const TransferOptions& options) {
    m_request = request;
    m_options = options;
    m_cancelRequested = false;
    m_transferFailed = false;
    m_timingDownloaded = false;
    m_failureBox.reset();
    m_mismatch.reset();
    m_snapshot.reset();
    m_valuesVerified = 0;
    m_limitSwitchVerified = false;
    m_syncChannelWritten = false;
    m_progress.setLabel(transferLabel(request));
    m_progress.setMaximum(transferMaximum(request));
    // Sizes the vectors so rows 0..ParamCount-1 can be indexed. Existing values are kept, and new
    // ones start at 0.
    record.ParamAddress.resize(ParamCount);
    record.ParamValue.resize(ParamCount, 0);

    // A failed cable check counts as a cancel, so every later step is skipped. checkTransferPort
    // has already set failure when the user gave up.
    if (!checkTransferPort()) m_cancelRequested = true;
    // The snapshot is taken only for downloads that have somewhere to keep it, and always before
    // any write.
    if (!m_cancelRequested && !isUpload(request) && options.snapshots != nullptr) {
        keepSnapshot(record);
    }
    // limitSwitchOnly skips the rows, but the PROG timing below still runs.
    if (!m_cancelRequested && !failed() && !options.limitSwitchOnly) transferRows(record);
    // After Cancel, a wrong cable or a failed row nothing more goes to the board.
    if (!m_cancelRequested && !failed()) {
        if (request == TransferRequest::ProgUpload) uploadTiming(record);
        if (request == TransferRequest::ProgDownload) downloadTiming(record);
    }
    // A specific box, such as a mismatch or an unsettled read, replaces the generic error box. A
    // plain Cancel shows no box.
    if (m_failureBox) {
        m_prompter.ask(*m_failureBox);
    } else if (failed()) {
        m_prompter.ask({"Error Processing Request\r\n\r\nProcess Not Complete", "VARNOX",
                        link::Icon::Warning, link::Buttons::Ok});
    }
    return !failed() && !m_cancelRequested;
}

std::string ParameterTransfer::verificationSummary() const {
    // Empty unless verification was on and something was actually counted.
    if (!m_options.verify || (m_valuesVerified == 0 && !m_limitSwitchVerified)) return {};
    std::string summary = std::to_string(m_valuesVerified) + " parameter rows";
    // An upload's channel recalls are taken once: a recall is a step of the switch's own.
    if (m_limitSwitchVerified) {
        summary += isUpload(m_request) ? " and the limit switch's configuration, scale and offset"
                                       : " and the limit switch";
    }
    summary += isUpload(m_request) ? " read alike twice" : " read back as written";
    if (m_syncChannelWritten) {
        summary += "; channel 0's pulse train cannot be read back and was not verified";
    }
    return summary + ".";
}

// The board's values of the group, read as an upload reads them into a copy of the record
// (so the other group's rows are the working set-up's), kept before anything is written.
// Nothing is written when they cannot be read or kept.
void ParameterTransfer::keepSnapshot(const SetupRecord& record) {
    // Runs the download's matching upload on a copy, so the caller's record is never changed.
    // m_request is swapped so that transferRows reads instead of writing.
    const TransferRequest download = m_request;
    const TransferRequest upload =
        isProgGroup(download) ? TransferRequest::ProgUpload : TransferRequest::CalUpload;
    SetupRecord board = record;
    m_request = upload;
    m_takingSnapshot = true;
    m_progress.setLabel("Keeping the Board's Values, Please Standby...");
    m_progress.setMaximum(transferMaximum(upload));
    // Reads taken for the snapshot must not count toward the summary's verified rows, so the count
    // is restored afterwards.
    const int verifiedBefore = m_valuesVerified;
    transferRows(board);
    if (!m_cancelRequested && !failed() && upload == TransferRequest::ProgUpload) {
        uploadTiming(board);
    }
    m_valuesVerified = verifiedBefore;
    m_limitSwitchVerified = false;
    m_takingSnapshot = false;
    m_request = download;
    // After a cancel or failure no snapshot is kept. run sees the same flags and writes nothing.
    if (m_cancelRequested || failed()) return;
    std::string error;
    // An empty result, with error filled in, means the snapshot could not be kept. That stops the
    // download before any write.
    m_snapshot = m_options.snapshots->keep(snapshotGroup(download), board, error);
    if (!m_snapshot) {
        stopOn({"Cannot keep the board's values before the download:\r\n" + error +
                    "\r\n\r\nNothing was written to the board.",
                "VARNOX", link::Icon::Critical, link::Buttons::Ok});
        return;
    }
    // Puts back the download's label and maximum, which the snapshot upload replaced.
    m_progress.setLabel(transferLabel(download));
    m_progress.setMaximum(transferMaximum(download));
}

// Setting the failure flag makes stopRequested end the loops, and makes run return false and show
// this box.
void ParameterTransfer::stopOn(link::Message box) {
    m_failureBox = std::move(box);
    m_transferFailed = true;
}

void ParameterTransfer::stopOnMismatch(Mismatch mismatch) {
    stopOn(mismatchMessage(mismatch));
    m_mismatch = std::move(mismatch);
}

// Asks for the cable until the identity cell reads right or the user gives up; a dead link
// is no wrong cable: the error box follows instead.
bool ParameterTransfer::checkTransferPort() {
    // A link already in error returns without setting m_transferFailed, since failed() already
    // reports CommError.
    if (m_link.CommError) return false;
    const CablePort port = isProgGroup(m_request) ? CablePort::Prog : CablePort::Cal;
    if (awaitCablePort(m_link, m_prompter, m_events, port)) return true;
    // The link stayed up, so the user gave up on the cable prompt: that is a failure, not only a
    // cancel.
    if (!m_link.CommError) m_transferFailed = true;
    return false;
}

bool ParameterTransfer::cancelAsked() {
    // Latches: once the progress window reports Cancel, it stays cancelled for the rest of the
    // run.
    if (m_progress.cancelRequested()) m_cancelRequested = true;
    return m_cancelRequested;
}

bool ParameterTransfer::stopRequested() {
    return cancelAsked() || failed();
}

void ParameterTransfer::transferRows(SetupRecord& record) {
    const RowRange rows = scannedRows(m_request);
    for (int row = rows.first; row <= rows.last; ++row) {
        m_events.letEventsRun();
        if (m_link.CommError) break;
        // The link has raised an alert, so the cable is checked again. If the user gives up, the
        // transfer is cancelled.
        if (m_link.CommErrorAlert && !checkTransferPort()) m_cancelRequested = true;
        if (stopRequested()) break;
        // Rows outside the request are skipped but still advance the bar.
        if (transfersRow(m_request, row) && !transferRow(row, record)) {
            m_transferFailed = true;
            break;
        }
        m_progress.advance(1);
    }
}

bool ParameterTransfer::transferRow(int row, SetupRecord& record) {
    return isUpload(m_request) ? uploadRow(row, record) : downloadRow(row, record);
}

// A row that cannot be read keeps its value: a failed read is no reading of 0.
bool ParameterTransfer::uploadRow(int row, SetupRecord& record) {
    const std::string& address = record.ParamAddress[static_cast<std::size_t>(row)];
    // With verify on, readSettled keeps reading until readings agree. An Unsettled result gets a
    // box naming the row and its readings. A Failed result shows no box here, and transferRows
    // marks the failure.
    const auto read = readSettled<std::int64_t>(
        [&] { return readParameterRow(m_link, address).value; }, m_options.verify);
    using Outcome = SettledRead<std::int64_t>::Outcome;
    if (read.outcome == Outcome::Unsettled) {
        stopOn(unsettledMessage(parameterDescription(row, address), readingsText(read.readings),
                                m_takingSnapshot));
    }
    if (read.outcome != Outcome::Settled) return false;
    record.ParamValue[static_cast<std::size_t>(row)] = parameterValue(read.value);
    if (m_options.verify) ++m_valuesVerified;
    return true;
}

bool ParameterTransfer::downloadRow(int row, const SetupRecord& record) {
    const auto index = static_cast<std::size_t>(row);
    // writeRow writes the row and, with verify on, reads it back. A mismatch stores its box, and
    // only a verified write is counted.
    const RowWriteResult result = writeRow(m_link, row, record.ParamAddress[index],
                                           record.ParamValue[index], m_options.verify);
    if (result.mismatch) stopOnMismatch(*result.mismatch);
    if (result.outcome == RowWriteOutcome::Verified) ++m_valuesVerified;
    return result.succeeded();
}

// ---- the limit switch -----------------------------------------------------------------

void ParameterTransfer::uploadTiming(SetupRecord& record) {
    if (m_link.CommError) return;
    m_progress.setLabel("Uploading Timing Channels, Please Standby...");
    m_events.letEventsRun();
    // A configuration failure sets the flags, and the loop's stopRequested check then ends the
    // channels.
    uploadConfiguration(record);
    for (int channel = 0; channel < channels; ++channel) {
        m_events.letEventsRun();
        if (stopRequested()) return;
        uploadChannel(channel, record);
    }
}

// Values that could not be read are not stored.
void ParameterTransfer::uploadConfiguration(SetupRecord& record) {
    using Config = link::LimitSwitch::ConfigUpload;
    const auto config = readSettled<Config>(
        [this] { return m_link.readLimitSwitchConfig().values; }, m_options.verify);
    if (config.outcome == SettledRead<Config>::Outcome::Unsettled) {
        stopOn(unsettledMessage("the limit switch's configuration", {}, m_takingSnapshot));
    }
    if (config.outcome != SettledRead<Config>::Outcome::Settled) return;
    const auto& values = config.value;
    takeLimitSwitchConfiguration(values, record);
    using Value = link::LimitSwitch::Value;
    // The scale factor and the offset are read the same way, each into its own record field.
    for (auto [value, field, name] :
         {std::tuple{Value::ScaleFactor, &record.ScaleFactor, "the limit switch's scale factor"},
          std::tuple{Value::Offset, &record.PlsOffset, "the limit switch's offset"}}) {
        bool linkFailed = false;
        const auto read = readSettled<std::int64_t>(
            [&, value = value] {
                const link::BoardRead once = m_link.readLimitSwitch(value);
                // Keeps whether the last read failed on the link, to tell a dead link from a
                // refused read.
                linkFailed = once.linkFailed;
                return once.value;
            },
            m_options.verify);
        if (read.outcome == SettledRead<std::int64_t>::Outcome::Unsettled) {
            stopOn(unsettledMessage(name, readingsText(read.readings), m_takingSnapshot));
            return;
        }
        if (read.outcome == SettledRead<std::int64_t>::Outcome::Failed) {
            // A failed link has told the user already and ends the transfer by itself.
            if (!linkFailed) m_transferFailed = true;
            return;
        }
        *field = static_cast<std::int16_t>(read.value);
    }
    // The configuration counts as verified only when both reads below also settled.
    if (m_options.verify) m_limitSwitchVerified = true;
}

// Two recalls give a single setpoint's ON and OFF positions. A channel without one (state
// 2) is emptied, except the sync channel 0: its pulse train cannot be read back, so the
// record keeps the divisions it has.
void ParameterTransfer::uploadChannel(int channel, SetupRecord& record) {
    // Starts from the record's own points, so channel 0 keeps its divisions, as
    // recallChannelSetpoints expects.
    ChannelSetpoints setpoints = channelSetpoints(record, channel);
    // Each recall advances the bar by one step.
    const ChannelRecallOutcome outcome = recallChannelSetpoints(m_link, channel, setpoints, [this] {
        if (stopRequested()) return false;
        m_progress.advance(1);
        return true;
    });
    // The points are written back whatever the outcome.
    onSetpoint(record, channel) = static_cast<std::int16_t>(setpoints.on);
    offSetpoint(record, channel) = static_cast<std::int16_t>(setpoints.off);
    if (outcome == ChannelRecallOutcome::Failed) m_transferFailed = true;
    // When a recall names no edge, the step of the recall not taken is added. If it is the first
    // recall, the channel still counts two steps.
    if (outcome == ChannelRecallOutcome::Empty) m_progress.advance(1);
}

void ParameterTransfer::downloadTiming(const SetupRecord& record) {
    if (m_link.CommError) return;
    m_progress.setLabel("Downloading Timing Channels, Please Standby...");
    m_events.letEventsRun();
    // The configuration goes out first, with the scale factor. With verify on, it is read back
    // before any channel is written.
    if (!m_link.PLSConfigDownload(limitSwitchConfiguration(record), record.ScaleFactor)) {
        m_transferFailed = true;
    } else if (m_options.verify) {
        verifyConfiguration(record);
        // Set before the early return, because the board has already been programmed.
        m_timingDownloaded = true;
        // A mismatch or a dead link ends the download before any channel is written.
        if (m_mismatch || m_link.CommError) return;
    }
    // A channel the board refuses does not stop the others; only the link failing, or a
    // channel that does not read back as written, does.
    for (int channel = 0; channel < channels; ++channel) {
        m_events.letEventsRun();
        // Only a dead link or a Cancel ends the loop here. A refused channel only marks the
        // failure.
        if (m_link.CommError || cancelAsked()) break;
        if (!writeChannelSetpoints(m_link, channel, channelSetpoints(record, channel))) {
            m_transferFailed = true;
        } else if (m_options.verify && !verifyChannel(channel, record)) {
            break;
        }
        // Two steps per channel, even for a channel that was refused.
        m_progress.advance(2);
    }
    m_timingDownloaded = true;
    if (m_options.verify && !failed()) m_limitSwitchVerified = true;
}

// The configuration upload gives back the channel count, program and advances; the scale
// factor is read on its own.
void ParameterTransfer::verifyConfiguration(const SetupRecord& record) {
    // No values back counts as a failure, without a mismatch box.
    const auto config = m_link.readLimitSwitchConfig();
    if (!config.values) {
        m_transferFailed = true;
        return;
    }
    const auto& values = *config.values;
    // The checks run in the order listed, and the first difference is the one reported.
    std::vector<std::tuple<std::string, int, int>> checks{
        {"the limit switch's channel count", record.ChannelCount, values[0]},
        {"the limit switch's program", record.PlsProgram, values[1]}};
    for (int c = 0; c < channels; ++c) {
        checks.emplace_back("the advance of channel " + std::to_string(c), record.Advance[c],
                            values[c + 2]);
    }
    // The configuration upload does not carry the scale factor, so it is read on its own.
    const link::BoardRead scale = m_link.readLimitSwitch(link::LimitSwitch::Value::ScaleFactor);
    if (!scale.value) {
        m_transferFailed = true;
        return;
    }
    checks.emplace_back("the limit switch's scale factor", record.ScaleFactor,
                        static_cast<int>(*scale.value));
    for (const auto& [what, written, read] : checks) {
        if (written != read) {
            stopOnMismatch({what, written, read});
            return;
        }
    }
}

// Two recalls give the channel's single setpoint back; an emptied channel names none. The
// sync channel's pulse train cannot be recalled as the divisions written.
bool ParameterTransfer::verifyChannel(int channel, const SetupRecord& record) {
    const int on = record.Setpoint[static_cast<std::size_t>(channel)];
    const int off = record.Setpoint[static_cast<std::size_t>(channel + channels)];
    // Channel 0 is never compared. The flag only adds a note to the summary when divisions were
    // actually written.
    if (channel == 0) {
        if (on != 0 || off != 0) m_syncChannelWritten = true;
        return true;
    }
    ChannelSetpoints read;
    // Reads with AsReported, unlike an upload's KeepDivisions.
    for (int recall = 0; recall < 2; ++recall) {
        if (!m_link.RecallChannel(channel)) {
            m_transferFailed = true;
            return false;
        }
        const RecalledEdge edge =
            takeRecalledPoint(channel, m_link.ChannelRecallState(), m_link.ChannelRecallPos(), read,
                              SyncChannelReading::AsReported);
        // An emptied channel names no edge, and the comparison below then checks read against the
        // record's points.
        if (edge == RecalledEdge::None) break;
    }
    const std::string ofChannel = " setpoint of channel " + std::to_string(channel);
    // ON is checked before OFF, so a channel wrong in both reports its ON point.
    if (read.on != on) {
        stopOnMismatch({"the ON" + ofChannel, on, read.on});
        return false;
    }
    if (read.off != off) {
        stopOnMismatch({"the OFF" + ofChannel, off, read.off});
        return false;
    }
    return true;
}

}  // namespace varnox::core
