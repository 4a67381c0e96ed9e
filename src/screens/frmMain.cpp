/*
 * Builds the main display window: a read-only message box that mirrors the shared system message,
 * three count boxes, a PMT grid of four values, and the alarm reset, calibration and step buttons.
 * The BoardWindow base drives it. While online, each pass calls readPassItem for boxes 0 to 6,
 * which reads the box's board cell and paces the text it shows. While offline, offlinePass fills
 * every box from the set-up record. The Box enum, boxParameters and lblDisplay share one index,
 * and every command writes a board cell directly.
 */
#include "frmMain.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ScreenControls.h"
#include "core/BoardCells.h"
#include "core/SetupRecord.h"
#include "link/Numbers.h"
#include "widgets/NumberText.h"
#include "widgets/PacedText.h"
#include "widgets/UpDownArrows.h"

namespace varnox::screens {
namespace {

namespace cells = core::cells;

using Pace = widgets::ServiceLoop::Pace;

// The box order is the pass order and the index into lblDisplay and boxParameters. GainBox to
// ThresholdBox must stay consecutive, because pmtFrame lays them out as rows GainBox + 0 to 3.
enum Box { CpmBox, GoodBox, RejectBox, GainBox, OffsetBox, AverageBox, ThresholdBox };

// The set-up record's parameter of each box: its board cell, and what it shows offline.
// The record holds no machine speed.
constexpr int noParameter = -1;
// One entry per Box, in enum order. For example, ThresholdBox (index 6) reads parameter 44's cell
// online and shows parameter 44 offline, while CpmBox has no parameter.
constexpr int boxParameters[frmMain::BoxCount] = {noParameter, 12, 13, 40, 41, 43, 44};
// The offset's sign is held in a parameter of its own. It is read together with OffsetBox's size,
// online and offline alike.
constexpr int offsetSignParameter = 42;
constexpr const char* machineSpeedAddress = cells::machineSpeed;

// CpmBox maps to the machine speed cell and every other box to its parameter's cell; GoodBox, for
// example, maps to parameterAddress(12).
std::string boxAddress(int box) {
    const int parameter = boxParameters[box];
    if (parameter == noParameter) return machineSpeedAddress;
    return core::parameterAddress(parameter);
}

// Every value box is built alike and named by indexed() from its box index, so lblDisplay(n) is
// always box n.
QLabel* displayBox(int box) {
    QLabel* label = valueBox(indexed("lblDisplay", box), 120, {.pointSize = 13, .bold = true});
    label->setMinimumHeight(28);
    return label;
}

}  // namespace

frmMain::frmMain(shell::ShellContext& context, QWidget* parent)
    : BoardWindow(context, "frmMain", "Main Display", core::CablePort::Prog, parent) {
    // The controls must exist before showSystemMessage, which writes into txtMessageDisplay.
    buildControls();
    // The current message shows at once; the connection below redraws it on every change of the
    // shared program state.
    showSystemMessage();
    connect(&context.state, &shell::ProgramState::systemMessageChanged, this,
            &frmMain::showSystemMessage);
}

// ---- controls --------------------------------------------------------------------------------

void frmMain::buildControls() {
    auto* messages = new QGroupBox("Messages");
    messages->setObjectName("fraMessageDisplay");
    txtMessageDisplay = new QTextEdit;
    txtMessageDisplay->setObjectName("txtMessageDisplay");
    txtMessageDisplay->setReadOnly(true);
    txtMessageDisplay->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMessageDisplay->setStyleSheet(
        "QTextEdit { background: yellow; color: black; font-size: 12pt; }");
    txtMessageDisplay->setMinimumHeight(140);
    (new QVBoxLayout(messages))->addWidget(txtMessageDisplay);

    auto* counts = new QHBoxLayout;
    // Frames 0 to 2 each hold one count box, and frame 3 is the PMT grid built by pmtFrame.
    counts->addWidget(valueFrame(0, "Machine CPM", CpmBox));
    counts->addWidget(valueFrame(1, "Good Cans", GoodBox));
    counts->addWidget(valueFrame(2, "Rejects", RejectBox));

    cmdCalibratePMT = new QPushButton("&Calibrate PMT");
    cmdCalibratePMT->setObjectName("cmdCalibratePMT");
    cmdAlarmReset = new QPushButton("&Alarm Reset");
    cmdAlarmReset->setObjectName("cmdAlarmReset");
    connect(cmdCalibratePMT, &QPushButton::clicked, this, &frmMain::calibratePmt);
    connect(cmdAlarmReset, &QPushButton::clicked, this, &frmMain::alarmReset);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCalibratePMT);
    buttons->addWidget(cmdAlarmReset);
    // cmdDefault takes the focus after going online, after going offline and after each arrow
    // press.
    buttons->addWidget(cmdDefault);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(messages, 1);
    layout->addLayout(counts);
    layout->addWidget(pmtFrame());
    layout->addLayout(buttons);
}

QGroupBox* frmMain::valueFrame(int frame, const QString& caption, int box) {
    fraDisplay[frame] = new QGroupBox(caption);
    fraDisplay[frame]->setObjectName(indexed("fraDisplay", frame));
    lblDisplay[box] = displayBox(box);
    (new QVBoxLayout(fraDisplay[frame]))->addWidget(lblDisplay[box]);
    return fraDisplay[frame];
}

QGroupBox* frmMain::pmtFrame() {
    fraDisplay[3] = new QGroupBox("PMT Data");
    fraDisplay[3]->setObjectName(indexed("fraDisplay", 3));
    auto* grid = new QGridLayout(fraDisplay[3]);
    const char* descriptions[4] = {
        "PMT Applied Gain (volts):", "PMT Input Offset Value:", "PMT Average (last 36 good cans):",
        "PMT Input Reject Threshold:"};
    // Row r holds box GainBox + r: gain, offset, average and threshold in turn. lblDescription is
    // indexed by row, not by box.
    for (int row = 0; row < 4; ++row) {
        const int box = GainBox + row;
        lblDescription[row] = new QLabel(descriptions[row]);
        lblDescription[row]->setObjectName(indexed("lblDescription", row));
        lblDisplay[box] = displayBox(box);
        grid->addWidget(lblDescription[row], row, 0, Qt::AlignRight);
        grid->addWidget(lblDisplay[box], row, 1);
    }
    // The arrows send one step pulse a press: the board moves the value itself.
    for (const int box : {GainBox, ThresholdBox}) {
        auto* arrows = new widgets::UpDownArrows;
        arrows->setObjectName(indexed("updSetup", box));
        // The range -1 to 1 makes a press report only a direction, and stepPressed ignores a delta
        // of 0.
        arrows->setRange(-1, 1);
        arrows->setFixedSize(22, 34);
        connect(arrows, &widgets::UpDownArrows::pressed, this,
                [this, box](int delta) { stepPressed(box, delta); });
        // m_steps[0] holds the gain arrows and m_steps[1] the threshold arrows, in column 2 of
        // grid rows 0 and 3.
        m_steps[box == GainBox ? 0 : 1] = arrows;
        grid->addWidget(arrows, box - GainBox, 2);
    }
    grid->setColumnStretch(3, 1);
    return fraDisplay[3];
}

// Calibrate PMT is left out here. Online it follows the board's calibration-allowed cell, which
// the CPM read checks.
void frmMain::setControlsEnabled(bool enabled) {
    for (QWidget* w : fraDisplay) w->setEnabled(enabled);
    for (QWidget* w : lblDescription) w->setEnabled(enabled);
    for (QWidget* w : lblDisplay) w->setEnabled(enabled);
    for (QWidget* w : m_steps) w->setEnabled(enabled);
    cmdAlarmReset->setEnabled(enabled);
}

// ---- activation and the refresh loop ---------------------------------------------------------

void frmMain::showSystemMessage() {
    QString text = m_context.state.SystemMessage;
    text.replace("\r\n", "\n");
    txtMessageDisplay->setPlainText(text);
    // setAlignment centres every paragraph of the selection, so all lines are selected first.
    // Moving the cursor to the start then drops the selection and scrolls back to the top.
    txtMessageDisplay->selectAll();
    txtMessageDisplay->setAlignment(Qt::AlignCenter);
    txtMessageDisplay->moveCursor(QTextCursor::Start);
}

void frmMain::enableOnline() {
    setControlsEnabled(true);
    cmdDefault->setFocus();
}

// Calibrate PMT is greyed separately because setControlsEnabled does not cover it. Each box shows
// "-" at once, until offlinePass fills it from the record.
void frmMain::showOffline() {
    setControlsEnabled(false);
    cmdCalibratePMT->setEnabled(false);
    for (QLabel* box : lblDisplay) widgets::showNow(box, "-");
    cmdDefault->setFocus();
}

// box is the pass item (0 to 6). Returning false ends the pass. An empty read leaves the box
// unchanged and lets the pass go on.
bool frmMain::readPassItem(int box) {
    const PassRead read = readForPass(boxAddress(box));
    if (read.stop) return false;
    if (read.text.empty()) return true;
    link::RSComm& link = m_context.link;
    const long long value = read.value();
    const auto asRead = [value] { return QString::number(value); };
    switch (box) {
        case GoodBox:
        case RejectBox:
            widgets::showPacedValue(lblDisplay[box], value,
                                    [value] { return widgets::groupedNumber(value); });
            return true;
        case OffsetBox: {
            // The sign is read in the same step. A failed link stops the pass, and a sign read
            // that gave no value leaves the box unchanged.
            const link::BoardRead sign = link.readCell(core::parameterAddress(offsetSignParameter));
            if (sign.linkFailed) return false;
            if (!sign.value) return true;
            // The sign and the size make one value to pace by.
            const long long signValue = *sign.value;
            // The pacing key is twice the size plus 1 for a positive sign, so a change of sign
            // alone still counts as a new value. A size of 5 gives 11 with sign 1 and 10 with sign
            // 0.
            widgets::showPacedValue(
                lblDisplay[box], 2 * value + (signValue > 0 ? 1 : 0), [value, signValue] {
                    return widgets::signedText(signValue, QString::number(value));
                });
            return true;
        }
        case CpmBox: {
            widgets::showPacedValue(lblDisplay[box], value, asRead);
            // The CPM step also reads whether calibration is allowed. Calibrate PMT is enabled for
            // a value above 0 and left as it is when no value came back.
            const link::BoardRead calibrationAllowed = link.readCell(cells::calibrationAllowed);
            if (calibrationAllowed.value)
                cmdCalibratePMT->setEnabled(*calibrationAllowed.value > 0);
            // A failed link on this second read ends the pass, even though the speed was already
            // shown.
            return !calibrationAllowed.linkFailed;
        }
        default:
            widgets::showPacedValue(lblDisplay[box], value, asRead);
            return true;
    }
}

// The record holds no machine speed, so "Machine CPM" shows "-" offline.
QString frmMain::offlineText(int box) const {
    // For example, offlineText(GainBox) returns parameter 40 as plain digits, and
    // offlineText(OffsetBox) joins parameter 42's sign to parameter 41's size.
    const int source = boxParameters[box];
    if (source == noParameter) return "-";
    switch (box) {
        case GoodBox:
        case RejectBox:
            return widgets::groupedNumber(parameter(source));
        case OffsetBox:
            return widgets::signedText(parameter(offsetSignParameter),
                                       QString::number(parameter(source)));
        default:
            return QString::number(parameter(source));
    }
}

void frmMain::offlinePass() {
    for (int box = 0; box < BoxCount; ++box) widgets::showNow(lblDisplay[box], offlineText(box));
}

// ---- commands --------------------------------------------------------------------------------

void frmMain::alarmReset() {
    // Clears the timing-signal-fail cell and then the bad-pocket-alarms cell by writing 0 to each.
    writeUnlessFailed(cells::timingSignalFail, 0);
    writeUnlessFailed(cells::badPocketAlarms, 0);
}

void frmMain::calibratePmt() {
    // Writes 1 to the calibrate cell. The button is enabled only through the calibration-allowed
    // read in the CPM step.
    writeUnlessFailed(cells::calibratePmt, 1);
}

void frmMain::stepPressed(int box, int delta) {
    // The focus goes back to cmdDefault first, so the arrows never keep it.
    cmdDefault->setFocus();
    link::RSComm& link = m_context.link;
    // Nothing is written while offline, after a link failure, or for a zero step.
    if (!link.OnlineMode || link.CommError || delta == 0) return;
    // Gain and threshold each have separate up and down flag cells. A press writes "1" to one of
    // them, the board moves the value itself, and a later pass reads the new value back.
    const char* flag = box == GainBox ? (delta > 0 ? cells::gainUp : cells::gainDown)
                                      : (delta > 0 ? cells::thresholdUp : cells::thresholdDown);
    link.RSWrite(flag, "1");
}

}  // namespace varnox::screens
