#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Progress.h"
#include "SetupDocument.h"
#include "SetupRecord.h"
#include "link/EventPump.h"
#include "link/Prompter.h"
#include "link/RSComm.h"

namespace varnox::core {

// The groups a comparison reads: the parameter rows a PROG or a CAL upload reads, or the
// limit switch (its configuration, scale factor, offset and eight channels).
enum class ComparedGroup { Prog, Cal, LimitSwitch };

// What one compared row stands for in the set-up record.
enum class ComparedValue {
    Parameter,  // parameter row `index`
    ChannelCount,
    PlsProgram,
    Advance,  // of channel `index`
    ScaleFactor,
    Offset,
    OnSetpoint,  // of channel `index`
    OffSetpoint,
};

enum class CompareStatus { Equal, Differs, OutOfRange, ReadFailed };
// "equal", "differs", "out of range", "board read failed".
std::string statusText(CompareStatus status);

// What Apply does with a row: nothing, the set-up's value onto the board, or the board's
// value into the set-up.
enum class RowAction { Leave, Write, Take };

struct ComparedRow {
    ComparedValue value = ComparedValue::Parameter;
    // The parameter row or the channel.
    int index = 0;
    // How the command line names the row: the parameter's board address ("W1108"), or
    // "scale", "offset", "channels", "program", "advance3", "on3", "off3".
    std::string key;
    std::string name;
    // None when the board's value could not be read.
    std::optional<std::int64_t> board;
    std::int64_t setup = 0;
    std::int64_t defaultValue = 0;
    CompareStatus status = CompareStatus::Equal;
    // Whether the set-up's value may be written to the board (a download writes it).
    bool writable = true;
    RowAction action = RowAction::Leave;
};

enum class ComparisonOutcome {
    Compared,      // every row was read (or its read failed on a link that went on)
    Cancelled,     // the user stopped it; the rows read so far are there
    CableRefused,  // the cable was not put on the group's port
    LinkFailed,    // the link failed; the rows read before are there
};

struct Comparison {
    ComparedGroup group = ComparedGroup::Prog;
    ComparisonOutcome outcome = ComparisonOutcome::Compared;
    std::vector<ComparedRow> rows;

    bool allEqual() const;
};

// What Apply did: how many rows went to the board and into the set-up, and each row that
// did not turn out as asked ("Leaker reject threshold: wrote 90, read back 75").
struct ApplyReport {
    int written = 0;
    int taken = 0;
    std::vector<std::string> problems;
    bool cancelled = false;
    bool linkFailed = false;
};

// Compares a group between the board and the working set-up, reading the board as the
// group's upload does, and carries out the user's choice per row. Pending events run
// before each read and write, so a window's Cancel and the poll get their turn.
class BoardComparison {
public:
    BoardComparison(link::RSComm& link, link::Prompter& prompter, link::EventPump& events,
                    Progress& progress);

    // Checks the cable (asking until it is on the group's port or the user gives up), then
    // reads the group row by row. A row whose read fails on a link that goes on is marked
    // and the next one read.
    Comparison compare(ComparedGroup group, const SetupRecord& setup, const SetupRecord& defaults);

    // Rows to write go to the board and are read back; rows to take go into the working
    // set-up through `document`. Limit-switch values the board takes only together (the
    // configuration with the scale factor, a channel's two points) are written with the
    // board's values for those not chosen.
    ApplyReport apply(const Comparison& comparison, SetupDocument& document);

private:
    void compareParameters(Comparison& comparison, const SetupRecord& setup,
                           const SetupRecord& defaults);
    void compareLimitSwitch(Comparison& comparison, const SetupRecord& setup,
                            const SetupRecord& defaults);
    bool readNextStep(Comparison& comparison);
    void writeParameter(const ComparedRow& row, const SetupRecord& setup, ApplyReport& report);
    void writeConfiguration(const std::vector<const ComparedRow*>& rows, const SetupRecord& setup,
                            ApplyReport& report);
    void writeOffset(const ComparedRow& row, const SetupRecord& setup, ApplyReport& report);
    void writeChannel(int channel, const std::vector<const ComparedRow*>& rows,
                      const SetupRecord& setup, ApplyReport& report);
    bool stopApplying(ApplyReport& report);

    link::RSComm& m_link;
    link::Prompter& m_prompter;
    link::EventPump& m_events;
    Progress& m_progress;
};

}  // namespace varnox::core
