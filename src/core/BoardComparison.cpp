/*
 * Compares a set-up record with what the board holds, for the PLC parameters, the CAL parameters
 * or the limit switch, and then carries out the action chosen on each compared row. compare reads
 * the board step by step, letting events run between steps and stopping on a cancel or a broken
 * link. It builds one row per value, holding the set-up's, the default's and the board's numbers
 * and a status. apply first takes the rows marked Take into the document. It then writes the rows
 * chosen to write, in the units the board accepts, reads each one back and collects what went
 * wrong in a report.
 */
#include "BoardComparison.h"

#include <algorithm>
#include <array>
#include <limits>
#include <type_traits>
#include <utility>

#include "CablePort.h"
#include "ParameterTable.h"
#include "ParameterTransfer.h"
#include "RowVerification.h"

namespace varnox::core {
namespace {

constexpr int channels = link::LimitSwitch::ChannelCount;
// The configuration upload, the scale factor and the offset, then one step a channel.
constexpr int limitSwitchSteps = 3 + channels;
// The record keeps the limit switch's values in 16 bits.
constexpr std::int64_t largestRecordWord = 32767;
// Used as the highest position when no positive scale factor is known.
constexpr std::int64_t largestBoardWord = 65535;
// The ceiling for the PLS program, the speed compensations and the sync channel's divisions.
constexpr std::int64_t largestByte = 255;

// Any group other than Cal uses the rows of the PROG transfers.
TransferRequest uploadOf(ComparedGroup group) {
    return group == ComparedGroup::Cal ? TransferRequest::CalUpload : TransferRequest::ProgUpload;
}

TransferRequest downloadOf(ComparedGroup group) {
    return group == ComparedGroup::Cal ? TransferRequest::CalDownload
                                       : TransferRequest::ProgDownload;
}

std::string compareLabel(ComparedGroup group) {
    switch (group) {
        case ComparedGroup::Prog:
            return "Comparing R6830 PLC Parameters, Please Standby...";
        case ComparedGroup::Cal:
            return "Comparing K6230 CAL Parameters, Please Standby...";
        case ComparedGroup::LimitSwitch:
            break;
    }
    return "Comparing Timing Channels, Please Standby...";
}

// A parameter group takes one step per row its upload transfers. These are the same rows
// compareParameters reads, so the bar ends full.
int compareSteps(ComparedGroup group) {
    if (group == ComparedGroup::LimitSwitch) return limitSwitchSteps;
    int rows = 0;
    for (int row = 0; row <= LastParam; ++row) rows += transfersRow(uploadOf(group), row) ? 1 : 0;
    return rows;
}

// The set-up's address, as the upload reads it; a row an old file lacked has the built-in
// one.
std::string rowAddress(const SetupRecord& setup, int row) {
    const auto at = static_cast<std::size_t>(row);
    if (at < setup.ParamAddress.size() && !setup.ParamAddress[at].empty()) {
        return setup.ParamAddress[at];
    }
    return parameterAddress(row);
}

// The record's field a compared value lives in, handed to `use`: a parameter row (a row the
// record lacks is none) or a limit-switch word.
template <typename Record, typename Use>
auto withField(Record& record, ComparedValue value, int index, Use&& use) {
    const auto at = static_cast<std::size_t>(index);
    // Each case hands `use` a pointer to a field of its own type, so `use` must be generic and
    // every case must return the same type.
    switch (value) {
        case ComparedValue::Parameter:
            return use(at < record.ParamValue.size() ? &record.ParamValue[at] : nullptr);
        case ComparedValue::ChannelCount:
            return use(&record.ChannelCount);
        case ComparedValue::PlsProgram:
            return use(&record.PlsProgram);
        case ComparedValue::Advance:
            return use(&record.Advance[at]);
        case ComparedValue::ScaleFactor:
            return use(&record.ScaleFactor);
        case ComparedValue::Offset:
            return use(&record.PlsOffset);
        case ComparedValue::OnSetpoint:
            return use(&record.Setpoint[at]);
        case ComparedValue::OffSetpoint:
            break;
    }
    // The OFF points follow the ON points in Setpoint: channel c's OFF point is Setpoint[c +
    // channels].
    return use(&record.Setpoint[at + channels]);
}

std::int64_t recordValue(const SetupRecord& record, ComparedValue value, int index) {
    // A parameter row past the end of the record reads as 0.
    return withField(record, value, index,
                     [](const auto* field) -> std::int64_t { return field ? *field : 0; });
}

// A parameter row keeps a value as the upload does; a limit-switch word takes the board's
// 16 bits as they are.
void setRecordValue(SetupRecord& record, ComparedValue value, int index, std::int64_t number) {
    withField(record, value, index, [number](auto* field) {
        using Field = std::remove_pointer_t<decltype(field)>;
        // A parameter row the record lacks is skipped, not added.
        if (field == nullptr) return;
        // A std::int32_t field goes through parameterValue, as the upload would; any other field
        // takes a plain cast to its own type.
        if constexpr (std::is_same_v<Field, std::int32_t>) {
            *field = parameterValue(number);
        } else {
            *field = static_cast<Field>(number);
        }
    });
}

// Through the document, so the windows and the file's unsaved mark hear of it.
void takeIntoSetup(SetupDocument& document, const ComparedRow& row) {
    // The caller makes sure the board value exists; apply only takes rows that have one.
    const std::int64_t board = *row.board;
    // Every limit-switch value is passed on as a 16-bit word: 40000 becomes -25536, and 65535
    // becomes -1.
    const auto word = static_cast<std::int16_t>(board);
    switch (row.value) {
        case ComparedValue::Parameter:
            document.setParameter(row.index, parameterValue(board));
            return;
        case ComparedValue::ChannelCount:
            document.setChannelCount(word);
            return;
        case ComparedValue::PlsProgram:
            document.setPlsProgram(word);
            return;
        case ComparedValue::Advance:
            document.setAdvance(row.index, word);
            return;
        case ComparedValue::ScaleFactor:
            document.setScaleFactor(word);
            return;
        case ComparedValue::Offset:
            document.setPlsOffset(word);
            return;
        case ComparedValue::OnSetpoint:
            document.setSetpoint(row.index, word);
            return;
        case ComparedValue::OffSetpoint:
            document.setSetpoint(row.index + channels, word);
            return;
    }
}

// The scale factor counts as configuration because the board takes it together with the
// configuration.
bool isConfiguration(ComparedValue value) {
    return value == ComparedValue::ChannelCount || value == ComparedValue::PlsProgram ||
           value == ComparedValue::Advance || value == ComparedValue::ScaleFactor;
}

bool isSetpoint(ComparedValue value) {
    return value == ComparedValue::OnSetpoint || value == ComparedValue::OffSetpoint;
}

// The rows chosen to be written, in the units the board takes them: rows on their own, the
// configuration with the scale factor, and each channel's two points. A unit holds its rows
// whether chosen or not, for the values that go back unchanged.
struct WriteUnits {
    std::vector<const ComparedRow*> single;
    std::vector<const ComparedRow*> configuration;
    std::array<std::vector<const ComparedRow*>, channels> channelPoints;
    int rows = 0;
};

bool chosenToWrite(const ComparedRow& row) {
    return row.action == RowAction::Write && row.writable;
}

bool chosenToWrite(const std::vector<const ComparedRow*>& unit) {
    return std::any_of(unit.begin(), unit.end(),
                       [](const ComparedRow* row) { return chosenToWrite(*row); });
}

// `rows` counts only the chosen rows, whatever their unit, and becomes the progress maximum in
// apply. The pointers point into comparison.rows, so they hold only while that vector is left
// alone.
WriteUnits gatherWrites(const Comparison& comparison) {
    WriteUnits units;
    for (const ComparedRow& row : comparison.rows) {
        units.rows += chosenToWrite(row) ? 1 : 0;
        if (isConfiguration(row.value)) {
            units.configuration.push_back(&row);
        } else if (isSetpoint(row.value)) {
            // The ON row and the OFF row of a channel share the slot of its index.
            units.channelPoints[static_cast<std::size_t>(row.index)].push_back(&row);
        } else if (chosenToWrite(row)) {
            // Parameters and the offset are written one row at a time.
            units.single.push_back(&row);
        }
    }
    return units;
}

// Builds rows of one kind: the set-up's and the default's values, then the board's.
class RowMaker {
public:
    RowMaker(const SetupRecord& setup, const SetupRecord& defaults)
        : m_setup(setup), m_defaults(defaults) {}

    ComparedRow make(ComparedValue value, int index, std::string key, std::string name,
                     std::optional<std::int64_t> board, std::int64_t minimum,
                     std::int64_t maximum) const {
        ComparedRow row;
        row.value = value;
        row.index = index;
        row.key = std::move(key);
        row.name = std::move(name);
        row.board = board;
        row.setup = recordValue(m_setup, value, index);
        row.defaultValue = recordValue(m_defaults, value, index);
        // The range is checked before equality, so a board value of 300 against a maximum of 255
        // is out of range even when the set-up also holds 300.
        if (!board) {
            row.status = CompareStatus::ReadFailed;
        } else if (*board < minimum || *board > maximum) {
            row.status = CompareStatus::OutOfRange;
        } else {
            // Equal compares the board with the set-up only, never with the default.
            row.status = *board == row.setup ? CompareStatus::Equal : CompareStatus::Differs;
        }
        return row;
    }

private:
    const SetupRecord& m_setup;
    const SetupRecord& m_defaults;
};

std::string channelName(int channel, const char* point) {
    // Channel 0 gives "Channel 0 (sync) ON divisions"; channel 3 gives "Channel 3 OFF setpoint".
    if (channel == 0) return std::string("Channel 0 (sync) ") + point + " divisions";
    return "Channel " + std::to_string(channel) + " " + point + " setpoint";
}

std::string readBackProblem(const ComparedRow& row, std::int64_t written,
                            std::optional<std::int64_t> read) {
    // A value that could not be read back is named as such instead of shown as a number.
    if (!read) return row.name + ": wrote " + std::to_string(written) + ", could not read it back";
    return row.name + ": wrote " + std::to_string(written) + ", read back " + std::to_string(*read);
}

}  // namespace

std::string statusText(CompareStatus status) {
    switch (status) {
        case CompareStatus::Equal:
            return "equal";
        case CompareStatus::Differs:
            return "differs";
        case CompareStatus::OutOfRange:
            return "out of range";
        case CompareStatus::ReadFailed:
            break;
    }
    return "board read failed";
}

bool Comparison::allEqual() const {
    // Only a finished comparison can be all equal. A cancelled or failed one never is, while a
    // finished one with no rows is.
    return outcome == ComparisonOutcome::Compared &&
           std::all_of(rows.begin(), rows.end(),
                       [](const ComparedRow& row) { return row.status == CompareStatus::Equal; });
}

BoardComparison::BoardComparison(link::RSComm& link, link::Prompter& prompter,
                                 link::EventPump& events, Progress& progress)
    : m_link(link), m_prompter(prompter), m_events(events), m_progress(progress) {}

// ---- comparing -------------------------------------------------------------------------------

Comparison BoardComparison::compare(ComparedGroup group, const SetupRecord& setup,
                                    const SetupRecord& defaults) {
    Comparison comparison;
    comparison.group = group;
    m_progress.setLabel(compareLabel(group));
    m_progress.setMaximum(compareSteps(group));
    const CablePort port = group == ComparedGroup::Cal ? CablePort::Cal : CablePort::Prog;
    // A known link error skips awaitCablePort altogether. Otherwise the port must be accepted
    // before anything is read; the limit switch is read through the PROG port.
    if (m_link.CommError || !awaitCablePort(m_link, m_prompter, m_events, port)) {
        comparison.outcome =
            m_link.CommError ? ComparisonOutcome::LinkFailed : ComparisonOutcome::CableRefused;
        return comparison;
    }
    if (group == ComparedGroup::LimitSwitch) {
        compareLimitSwitch(comparison, setup, defaults);
    } else {
        compareParameters(comparison, setup, defaults);
    }
    // A read that broke the link still leaves a ReadFailed row, so a run that reached its end with
    // CommError set is reported as LinkFailed.
    if (comparison.outcome == ComparisonOutcome::Compared && m_link.CommError) {
        comparison.outcome = ComparisonOutcome::LinkFailed;
    }
    return comparison;
}

// Cancel and a failed link stop the reading between two steps.
bool BoardComparison::readNextStep(Comparison& comparison) {
    // Events run first so that a cancel pressed in the meantime can register. A broken link is
    // reported ahead of a cancel.
    m_events.letEventsRun();
    if (m_link.CommError) {
        comparison.outcome = ComparisonOutcome::LinkFailed;
        return false;
    }
    if (m_progress.cancelRequested()) {
        comparison.outcome = ComparisonOutcome::Cancelled;
        return false;
    }
    return true;
}

void BoardComparison::compareParameters(Comparison& comparison, const SetupRecord& setup,
                                        const SetupRecord& defaults) {
    const RowMaker maker(setup, defaults);
    for (int row = 0; row <= LastParam; ++row) {
        if (!transfersRow(uploadOf(comparison.group), row)) continue;
        // Checked before each read, so a cancel leaves the rows read so far in the comparison.
        if (!readNextStep(comparison)) return;
        const std::string address = rowAddress(setup, row);
        const ParameterDescription description = describeParameter(row);
        ComparedRow compared = maker.make(ComparedValue::Parameter, row, address, description.name,
                                          readParameterRow(m_link, address).value,
                                          description.minimum, description.maximum);
        // A row may be compared but not downloadable, and only writable rows can be chosen to
        // write.
        compared.writable = transfersRow(downloadOf(comparison.group), row);
        comparison.rows.push_back(std::move(compared));
        m_progress.advance(1);
    }
}

// Read as the upload reads it: the configuration, the scale factor, the offset, then each
// channel's two recalls starting from the set-up's setpoints (the sync channel's divisions
// cannot be read back).
void BoardComparison::compareLimitSwitch(Comparison& comparison, const SetupRecord& setup,
                                         const SetupRecord& defaults) {
    const RowMaker maker(setup, defaults);
    auto& rows = comparison.rows;
    // The board's configuration is decoded into a copy of the set-up, so the board's values are
    // read through the same fields as the set-up's.
    SetupRecord board = setup;

    if (!readNextStep(comparison)) return;
    const auto config = m_link.readLimitSwitchConfig();
    if (config.values) takeLimitSwitchConfiguration(*config.values, board);
    // When the configuration read fails, every configuration row gets no board value and so reads
    // ReadFailed.
    const auto configured = [&](ComparedValue value, int index) -> std::optional<std::int64_t> {
        if (!config.values) return std::nullopt;
        return recordValue(board, value, index);
    };
    rows.push_back(maker.make(ComparedValue::ChannelCount, 0, "channels", "Number of PLS channels",
                              configured(ComparedValue::ChannelCount, 0), 1, channels));
    rows.push_back(maker.make(ComparedValue::PlsProgram, 0, "program", "PLS program",
                              configured(ComparedValue::PlsProgram, 0), 0, largestByte));
    for (int c = 0; c < channels; ++c) {
        rows.push_back(maker.make(ComparedValue::Advance, c, "advance" + std::to_string(c),
                                  "Speed compensation CH0" + std::to_string(c) + " (msec)",
                                  configured(ComparedValue::Advance, c), 0, largestByte));
    }
    // All the configuration rows together make up one progress step.
    m_progress.advance(1);

    if (!readNextStep(comparison)) return;
    const auto scale = m_link.readLimitSwitch(link::LimitSwitch::Value::ScaleFactor).value;
    rows.push_back(maker.make(ComparedValue::ScaleFactor, 0, "scale", "Scale factor", scale, 1,
                              largestRecordWord));
    m_progress.advance(1);
    // Positions run from 0 to one below the scale factor the board works with.
    const std::int64_t positions = scale.value_or(setup.ScaleFactor);
    // A scale factor of 360 gives positions 0 to 359. If the read failed, the set-up's scale
    // factor is used; with no positive one, the full 16-bit range is allowed.
    const std::int64_t highestPosition = positions > 0 ? positions - 1 : largestBoardWord;

    if (!readNextStep(comparison)) return;
    rows.push_back(maker.make(ComparedValue::Offset, 0, "offset", "Resolver offset",
                              m_link.readLimitSwitch(link::LimitSwitch::Value::Offset).value, 0,
                              highestPosition));
    m_progress.advance(1);

    for (int c = 0; c < channels; ++c) {
        if (!readNextStep(comparison)) return;
        ChannelSetpoints setpoints{setup.Setpoint[c], setup.Setpoint[c + channels]};
        // Any outcome other than Failed counts as read, and both rows then take the recalled
        // points.
        const bool read = recallChannelSetpoints(m_link, c, setpoints, [] { return true; }) !=
                          ChannelRecallOutcome::Failed;
        // The sync channel holds pulse-train divisions, a byte each.
        const std::int64_t highest = c == 0 ? largestByte : highestPosition;
        const std::string number = std::to_string(c);
        // Each channel adds an ON row and an OFF row but only one progress step.
        rows.push_back(maker.make(ComparedValue::OnSetpoint, c, "on" + number, channelName(c, "ON"),
                                  read ? std::optional<std::int64_t>(setpoints.on) : std::nullopt,
                                  0, highest));
        rows.push_back(maker.make(
            ComparedValue::OffSetpoint, c, "off" + number, channelName(c, "OFF"),
            read ? std::optional<std::int64_t>(setpoints.off) : std::nullopt, 0, highest));
        m_progress.advance(1);
    }
}

// ---- applying --------------------------------------------------------------------------------

ApplyReport BoardComparison::apply(const Comparison& comparison, SetupDocument& document) {
    // Copied before any row is taken, so the writes send the set-up's values as they stood when
    // apply began, untouched by the takes.
    const SetupRecord setup = document.CurrentSetup();
    ApplyReport report;
    for (const ComparedRow& row : comparison.rows) {
        // A Take row whose board read failed has nothing to take and is skipped.
        if (row.action != RowAction::Take || !row.board) continue;
        takeIntoSetup(document, row);
        ++report.taken;
    }
    const WriteUnits units = gatherWrites(comparison);
    m_progress.setLabel("Writing to the Board, Please Standby...");
    // The bar counts the chosen rows; the takes do not move it.
    m_progress.setMaximum(units.rows);
    for (const ComparedRow* row : units.single) {
        // A cancel or a broken link is checked only between units, and the takes made above stay
        // in the document when it stops.
        if (stopApplying(report)) return report;
        if (row->value == ComparedValue::Offset) {
            writeOffset(*row, setup, report);
        } else {
            writeParameter(*row, setup, report);
        }
    }
    // The configuration unit is written only if at least one of its rows is chosen.
    if (chosenToWrite(units.configuration)) {
        if (stopApplying(report)) return report;
        writeConfiguration(units.configuration, setup, report);
    }
    // The channels go last, one unit each, in channel order.
    for (int c = 0; c < channels; ++c) {
        if (!chosenToWrite(units.channelPoints[c])) continue;
        if (stopApplying(report)) return report;
        writeChannel(c, units.channelPoints[c], setup, report);
    }
    return report;
}

bool BoardComparison::stopApplying(ApplyReport& report) {
    m_events.letEventsRun();
    report.linkFailed = m_link.CommError;
    // A broken link is reported alone; cancelled is set only while the link is fine.
    report.cancelled = !report.linkFailed && m_progress.cancelRequested();
    return report.linkFailed || report.cancelled;
}

void BoardComparison::writeParameter(const ComparedRow& row, const SetupRecord& setup,
                                     ApplyReport& report) {
    const std::string address = rowAddress(setup, row.index);
    // The value sent is the set-up's, passed through parameterValue, not the board's value shown
    // in the row.
    const std::int32_t value = parameterValue(recordValue(setup, row.value, row.index));
    // Advanced before the write, so a failed write still moves the bar.
    m_progress.advance(1);
    // The board's value as compared is the one the journal records as replaced.
    const std::string shown = row.board ? std::to_string(*row.board) : std::string();
    const RowWriteResult result = writeRow(m_link, row.index, address, value, true, shown);
    if (result.outcome == RowWriteOutcome::Failed) {
        report.problems.push_back(row.name + ": the board did not take " + std::to_string(value));
        return;
    }
    // A write the board took counts as written even when its read-back is missing or differs;
    // those cases add a problem as well.
    ++report.written;
    if (result.outcome == RowWriteOutcome::Unread) {
        report.problems.push_back(readBackProblem(row, value, std::nullopt));
    } else if (result.mismatch) {
        report.problems.push_back(readBackProblem(row, value, result.mismatch->read));
    }
}

void BoardComparison::writeOffset(const ComparedRow& row, const SetupRecord& setup,
                                  ApplyReport& report) {
    const std::int64_t value = setup.PlsOffset;
    m_progress.advance(1);
    // The offset is written through its own call rather than writeRow, and is read back on its
    // own.
    if (!m_link.writePLSOffset(static_cast<int>(value))) {
        report.problems.push_back(row.name + ": the board did not take " + std::to_string(value));
        return;
    }
    ++report.written;
    const auto back = m_link.readLimitSwitch(link::LimitSwitch::Value::Offset).value;
    // An unread offset is an empty optional, which never equals the value, so it is reported as
    // "could not read it back".
    if (back != value) report.problems.push_back(readBackProblem(row, value, back));
}

// The board takes the configuration and the scale factor in one go: values not chosen go
// back as the board had them (or, unread, as the set-up has them).
void BoardComparison::writeConfiguration(const std::vector<const ComparedRow*>& rows,
                                         const SetupRecord& setup, ApplyReport& report) {
    // Starts from the set-up, and each unchosen row the board answered takes the board's value.
    // With only the scale factor chosen, for example, the channel count, the program and the speed
    // compensations go back as they were read.
    SetupRecord target = setup;
    int chosen = 0;
    for (const ComparedRow* row : rows) {
        const bool write = chosenToWrite(*row);
        chosen += write ? 1 : 0;
        if (!write && row->board) setRecordValue(target, row->value, row->index, *row->board);
    }
    // Counted before the download, so the bar moves even when the download is refused.
    m_progress.advance(chosen);
    // One download carries both the configuration and the scale factor; if it is refused, none of
    // the unit's rows count as written.
    if (!m_link.PLSConfigDownload(limitSwitchConfiguration(target), target.ScaleFactor)) {
        report.problems.push_back("Limit switch configuration: the board did not take it");
        return;
    }
    report.written += chosen;
    SetupRecord back = target;
    const auto config = m_link.readLimitSwitchConfig();
    // The read-back is decoded into a copy of what was sent, just as compare decodes into the
    // set-up.
    if (config.values) takeLimitSwitchConfiguration(*config.values, back);
    const auto scale = m_link.readLimitSwitch(link::LimitSwitch::Value::ScaleFactor).value;
    for (const ComparedRow* row : rows) {
        if (!chosenToWrite(*row)) continue;
        const std::int64_t written = recordValue(target, row->value, row->index);
        std::optional<std::int64_t> read;
        if (row->value == ComparedValue::ScaleFactor) {
            // The scale factor is checked against its own read and the other rows against the
            // configuration read; if that read failed, they are reported as not read back.
            read = scale;
        } else if (config.values) {
            read = recordValue(back, row->value, row->index);
        }
        if (read != written) report.problems.push_back(readBackProblem(*row, written, read));
    }
}

// A channel's two points are programmed together; a point not chosen keeps the board's.
void BoardComparison::writeChannel(int channel, const std::vector<const ComparedRow*>& rows,
                                   const SetupRecord& setup, ApplyReport& report) {
    // As with the configuration, an unchosen point the board answered keeps the board's value, so
    // choosing only a channel's ON point sends the board's own OFF point with it.
    SetupRecord target = setup;
    int chosen = 0;
    for (const ComparedRow* row : rows) {
        const bool write = chosenToWrite(*row);
        chosen += write ? 1 : 0;
        if (!write && row->board) setRecordValue(target, row->value, row->index, *row->board);
    }
    m_progress.advance(chosen);
    const ChannelSetpoints written{target.Setpoint[channel], target.Setpoint[channel + channels]};
    if (!writeChannelSetpoints(m_link, channel, written)) {
        report.problems.push_back("Channel " + std::to_string(channel) +
                                  ": the board did not take its setpoints");
        return;
    }
    report.written += chosen;
    ChannelSetpoints back = written;
    // The recall starts from the values just written.
    const bool read = recallChannelSetpoints(m_link, channel, back, [] { return true; }) !=
                      ChannelRecallOutcome::Failed;
    for (const ComparedRow* row : rows) {
        if (!chosenToWrite(*row)) continue;
        const bool on = row->value == ComparedValue::OnSetpoint;
        // The value reported is the one sent, taken from the channel's target rather than from the
        // row.
        const std::int64_t value = on ? written.on : written.off;
        const std::optional<std::int64_t> readValue =
            read ? std::optional<std::int64_t>(on ? back.on : back.off) : std::nullopt;
        if (readValue != value) report.problems.push_back(readBackProblem(*row, value, readValue));
    }
}

}  // namespace varnox::core
