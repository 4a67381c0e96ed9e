#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ChannelRecall.h"
#include "Progress.h"
#include "RowVerification.h"
#include "SetupRecord.h"
#include "Snapshots.h"
#include "link/EventPump.h"
#include "link/Prompter.h"
#include "link/RSComm.h"

namespace varnox::core {

// The four transfers between the board and the set-up record, by their request code. The
// PROG group travels through the PROG PORT with the limit switch's configuration and timing
// channels; the CAL group through the CAL PORT.
enum class TransferRequest : int {
    ProgUpload = 0,
    CalUpload = 1,
    ProgDownload = 10,
    CalDownload = 11
};

bool isUpload(TransferRequest request);
bool isProgGroup(TransferRequest request);
// "Uploading R6830 PLC Parameters, Please Standby..." and the like.
std::string transferLabel(TransferRequest request);
// The progress bar's maximum: 110 for the PROG group, 75 for the CAL group.
int transferMaximum(TransferRequest request);
// Whether the request moves parameter row `row`.
bool transfersRow(TransferRequest request, int row);

// The limit switch's configuration as the record holds it, in the 24 values the board
// takes: the PLS program, the channels' advances (0-3 at 1-4, 4-7 at 6-9) and the channel
// count at 18; the rest 0.
link::LimitSwitch::ConfigDownload limitSwitchConfiguration(const SetupRecord& record);
// The other way: an uploaded configuration's channel count, PLS program and advances into
// the record.
void takeLimitSwitchConfiguration(const link::LimitSwitch::ConfigUpload& values,
                                  SetupRecord& record);

// ---- one row or channel, as the transfers move it ------------------------------------------

// One parameter row's cell as an upload reads it: the board's value, not yet cut to the
// record's 32 bits.
link::BoardRead readParameterRow(link::RSComm& link, const std::string& address);
// A value read from the board as a parameter row holds it.
std::int32_t parameterValue(std::int64_t boardValue);
// One parameter row's value written as a download writes it; true when the board took it.
bool writeParameterRow(link::RSComm& link, const std::string& address, std::int32_t value,
                       std::string_view knownValue = {});

enum class ChannelRecallOutcome {
    Read,     // both recalls answered
    Empty,    // the channel has no single setpoint (the first recall named none)
    Stopped,  // `beforeRecall` said stop
    Failed,   // a recall failed
};
// A channel's single setpoint recalled twice, as an upload takes it into `setpoints` (the
// sync channel 0 keeps the divisions it starts with). `beforeRecall` runs before each recall
// and may stop the reading by returning false.
ChannelRecallOutcome recallChannelSetpoints(link::RSComm& link, int channel,
                                            ChannelSetpoints& setpoints,
                                            const std::function<bool()>& beforeRecall);
// A channel programmed as a download programs it: channel 0 as a pulse train (left as it is
// without divisions), the others as a single setpoint, or cleared when both points are 0.
bool writeChannelSetpoints(link::RSComm& link, int channel, ChannelSetpoints setpoints);

// The download that writes a group's snapshot back, and the group a download keeps.
SnapshotGroup snapshotGroup(TransferRequest download);

struct TransferOptions {
    // A download reads every value back after writing it and stops at the first that differs;
    // an upload reads every value until two readings agree (see readSettled).
    bool verify = false;
    // Where a download keeps the board's values of its group before it writes anything;
    // none keeps nothing. Not owned.
    Snapshots* snapshots = nullptr;
    // A PROG download of the limit switch only: no parameter row is written.
    bool limitSwitchOnly = false;
};

// One transfer, run start to end: the cable check, the parameter rows, then for the PROG
// group the limit switch. Pending events run before each row and each channel, so a window's
// Cancel button and the background poll get their turn between two board operations.
//
// Nothing reaches the board after Cancel or a failed cable check, a row that could not be
// read keeps its old value, and every failure ends with the error box.
class ParameterTransfer {
public:
    ParameterTransfer(link::RSComm& link, link::Prompter& prompter, link::EventPump& events,
                      Progress& progress);

    // Runs the transfer on `record`. True when everything was moved; false when the user
    // cancelled or something failed (the error box, or the box naming the value that did not
    // verify, has then been shown, unless the user only cancelled).
    bool run(TransferRequest request, SetupRecord& record, const TransferOptions& options = {});

    // What a verified transfer checked, one sentence; empty when it verified nothing. Says so
    // when the sync channel's pulse train was written, which cannot be read back.
    std::string verificationSummary() const;
    // The value a verified download found different, when that ended it.
    const std::optional<Mismatch>& mismatch() const { return m_mismatch; }
    // The snapshot the last download kept, if any.
    const std::optional<Snapshot>& snapshot() const { return m_snapshot; }

    // The limit switch was programmed: the timing window must read it again.
    bool timingDownloaded() const { return m_timingDownloaded; }
    bool cancelled() const { return m_cancelRequested; }
    bool failed() const { return m_transferFailed || m_link.CommError; }

private:
    bool checkTransferPort();
    void keepSnapshot(const SetupRecord& record);
    void transferRows(SetupRecord& record);
    bool uploadRow(int row, SetupRecord& record);
    bool downloadRow(int row, const SetupRecord& record);
    void stopOn(link::Message box);
    void stopOnMismatch(Mismatch mismatch);
    void verifyConfiguration(const SetupRecord& record);
    bool verifyChannel(int channel, const SetupRecord& record);
    bool transferRow(int row, SetupRecord& record);
    void uploadTiming(SetupRecord& record);
    void uploadConfiguration(SetupRecord& record);
    void uploadChannel(int channel, SetupRecord& record);
    void downloadTiming(const SetupRecord& record);
    bool cancelAsked();
    bool stopRequested();

    link::RSComm& m_link;
    link::Prompter& m_prompter;
    link::EventPump& m_events;
    Progress& m_progress;
    TransferRequest m_request = TransferRequest::ProgUpload;
    TransferOptions m_options;
    // Shown instead of the error box when a value did not verify.
    std::optional<link::Message> m_failureBox;
    std::optional<Mismatch> m_mismatch;
    std::optional<Snapshot> m_snapshot;
    int m_valuesVerified = 0;
    bool m_limitSwitchVerified = false;
    bool m_syncChannelWritten = false;
    bool m_cancelRequested = false;
    bool m_transferFailed = false;
    bool m_timingDownloaded = false;
    // Reading the board for the snapshot a download takes before it writes.
    bool m_takingSnapshot = false;
};

}  // namespace varnox::core
