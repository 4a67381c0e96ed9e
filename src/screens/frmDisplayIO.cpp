/*
 * Shows the "I/O Status" board window: an R6800 frame of eleven value rows and three frames of
 * sixteen point labels each (timing, slot 0-0, slot 0-2). The constructor builds every label, then
 * shows the offline state. While online, readPassItem is called once per pass item, and each call
 * reads one board cell through readForPass. Items 1 and 2 show ON or off, items 3 to 11 show the
 * number as read, and items 12 to 14 spread one word's bits over a frame's sixteen state labels.
 * enableOnline and showOffline only switch the labels' enabled state and put dashes in every value
 * label.
 */
#include "frmDisplayIO.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPalette>

#include "ScreenControls.h"
#include "core/BoardCells.h"
#include "link/BoardAddress.h"
#include "link/Numbers.h"
#include "widgets/PacedText.h"

namespace varnox::screens {
namespace {

namespace cells = core::cells;

// The state labels start in onColour and their dashes keep it; only a two-state "off" uses
// offColour.
const QColor onColour(0x00, 0x00, 0xFF);
const QColor offColour(0xC0, 0x00, 0x00);

// One R6800 row: its caption, an optional tooltip (nullptr sets none) and the cell it reads, which
// also becomes the value label's tooltip.
struct R6800Item {
    const char* name;
    const char* tooltip;
    const char* address;
};

// The R6800 frame's rows; their values are the first eleven items of the online pass.
constexpr R6800Item r6800Items[frmDisplayIO::R6800Count] = {
    {"IN0:", "Lamp1 Current Sensor", cells::lamp1Sensor},
    {"IN1:", "Lamp2 Current Sensor", cells::lamp2Sensor},
    {"Analog Input 0:", nullptr, cells::analogInput0},
    {"Analog Input 1:", nullptr, cells::analogInput1},
    {"Analog Output 0:", nullptr, cells::analogOutput0},
    {"Analog Output 1:", nullptr, cells::analogOutput1},
    {"Resolver POS:", nullptr, cells::resolverPosition},
    {"Resolver RPM:", nullptr, cells::resolverRpm},
    {"Resolver Period:", nullptr, cells::resolverPeriod},
    {"Scale Factor:", nullptr, cells::resolverScaleFactor},
    {"Offset:", nullptr, cells::resolverOffset},
};

// The lamp inputs are two-state; the other R6800 values show as read.
constexpr int twoStateRows = 2;

// Items 12 to 14: the cells whose bits 0 to 15 are the points of the three point frames.
constexpr const char* timingAddress = cells::timingInputs;
constexpr const char* slot00Address = cells::slot00Points;
constexpr const char* slot02Address = cells::slot02Points;
// These numbers follow the eleven R6800 items; readPassItem treats any item above 13 as
// slot02Item.
constexpr int timingItem = 12;
constexpr int slot00Item = 13;
constexpr int slot02Item = 14;

// Only channels 0 and 1 have names here; the other channels get "Spare" on their state label.
constexpr const char* timingTooltips[2] = {"Sync Timing", "Marker Timing"};

// Indexed by the point's bit j in the slot word, 0 to 15; the same holds for slot02Tooltips.
constexpr const char* slot00Tooltips[frmDisplayIO::PointCount] = {"Main Drive On",
                                                                  "Setup Enable",
                                                                  "Calibrate PMT",
                                                                  "End of Shift Data Transfer",
                                                                  "Spare",
                                                                  "Spare",
                                                                  "Spare",
                                                                  "Control Power",
                                                                  "Odd Reject Solenoid",
                                                                  "Even Reject Solenoid",
                                                                  "Leaker Reject Pulse",
                                                                  "Sync Timing Output",
                                                                  "Lamp Fail Alarm",
                                                                  "Lamps On Relay (CR1)",
                                                                  "PMT Sync",
                                                                  "PMT Calibrate"};

constexpr const char* slot02Tooltips[frmDisplayIO::PointCount] = {"Pocket #1 Reject",
                                                                  "Pocket #2 Reject",
                                                                  "Pocket #3 Reject",
                                                                  "Pocket #4 Reject",
                                                                  "Pocket #5 Reject",
                                                                  "Pocket #6 Reject",
                                                                  "Pocket #7 Reject",
                                                                  "Pocket #8 Reject",
                                                                  "Pocket #9 Reject",
                                                                  "Pocket #10 Reject",
                                                                  "Pocket #11 Reject",
                                                                  "Pocket #12 Reject",
                                                                  "Excessive Rejects Alarm",
                                                                  "PMT Maint Alarm",
                                                                  "Spare",
                                                                  "Spare"};

// The terminal of point j: 0 to 7, then 10 to 17.
int terminal(int j) {
    return j < 8 ? j : j + 2;
}

// "(B100.0)    0:" ... "(B101.7)  17:": the point's bit address in the word cell, then its
// terminal.
QString slotName(const char* wordCell, int j) {
    // The cell must parse as a board address, since the result is used without a check. Worked
    // example with byteNumber 100 and j = 11: byte 101, bit 3, terminal 13, width 4, giving
    // "(B101.3)  13:". Widths 5 and 4 end one- and two-digit terminals at the same column.
    const int firstByte = link::parseBoardAddress(wordCell)->byteNumber;
    return QString("(B%1.%2)%3:")
        .arg(firstByte + j / 8)
        .arg(j % 8)
        .arg(terminal(j), j < 8 ? 5 : 4, 10, QChar(' '));
}

// The text colour while enabled; disabled labels stay grey.
void setTextColour(QLabel* label, const QColor& colour) {
    // The label's own palette is copied, so its Disabled grey and every other role stay as they
    // were.
    QPalette palette = label->palette();
    // An unchanged colour is left alone rather than repainted.
    if (palette.color(QPalette::Active, QPalette::WindowText) == colour &&
        palette.color(QPalette::Inactive, QPalette::WindowText) == colour) {
        return;
    }
    // Only Active and Inactive are set, which is why a disabled label still shows grey.
    palette.setColor(QPalette::Active, QPalette::WindowText, colour);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, colour);
    label->setPalette(palette);
}

void inOnColour(QLabel* label) {
    setTextColour(label, onColour);
}

void inOffColour(QLabel* label) {
    setTextColour(label, offColour);
}

QLabel* nameLabel(const QString& name, const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    return label;
}

// It starts in the on colour and is marked steady, because its text changes from pass to pass.
QLabel* stateLabel(const QString& name, const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setMinimumWidth(60);
    setTextColour(label, onColour);
    widgets::markSteady(label);
    return label;
}

QFrame* thinLine() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

frmDisplayIO::frmDisplayIO(shell::ShellContext& context, QWidget* parent)
    : BoardWindow(context, "frmDisplayIO", "I/O Status", core::CablePort::Prog, parent) {
    // buildControls must come first, because showOffline goes through every frame and label
    // pointer it fills.
    buildControls();
    // Until the first step has checked the cable, nothing may look live.
    showOffline();
}

// ---- controls --------------------------------------------------------------------------------

void frmDisplayIO::buildControls() {
    auto* frames = new QHBoxLayout;
    frames->addWidget(r6800Frame(), 0, Qt::AlignTop);
    // Point frames take fraBMIO slots 1 to 3; slot 0 is the R6800 frame.
    frames->addWidget(pointFrame(1, "Timing", "lblTmgChannel", lblTmgChannel, lblTmgChannelState),
                      0, Qt::AlignTop);
    frames->addWidget(pointFrame(2, "Slot0-0", "lblSlot00", lblSlot00, lblSlot00State), 0,
                      Qt::AlignTop);
    frames->addWidget(pointFrame(3, "Slot0-2", "lblSlot02", lblSlot02, lblSlot02State), 0,
                      Qt::AlignTop);
    frames->addWidget(cmdDefault);
    frames->addStretch();

    // pointFrame leaves the names empty; they are filled here. For example, j = 10 gives timing
    // name "CH12" and slot terminal 12.
    for (int j = 0; j < PointCount; ++j) {
        lblTmgChannel[j]->setText(QString("CH%1%2:").arg(j / 8).arg(j % 8));
        // Channels 0 and 1 carry their tooltip on the name; for the rest it goes on the state
        // label.
        if (j < 2) {
            lblTmgChannel[j]->setToolTip(timingTooltips[j]);
        } else {
            lblTmgChannelState[j]->setToolTip("Spare");
        }
        lblSlot00[j]->setText(slotName(slot00Address, j));
        lblSlot00[j]->setToolTip(slot00Tooltips[j]);
        lblSlot02[j]->setText(slotName(slot02Address, j));
        lblSlot02[j]->setToolTip(slot02Tooltips[j]);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    layout->addStretch();
}

QGroupBox* frmDisplayIO::r6800Frame() {
    fraBMIO[0] = new QGroupBox("R6800");
    fraBMIO[0]->setObjectName(indexed("fraBMIO", 0));
    auto* grid = new QGridLayout(fraBMIO[0]);
    for (int n = 0; n < R6800Count; ++n) {
        const R6800Item& item = r6800Items[n];
        lblr6810[n] = nameLabel(indexed("lblr6810", n), item.name);
        if (item.tooltip) lblr6810[n]->setToolTip(item.tooltip);
        // The two lamp rows show words, starting at "OFF"; the other rows show numbers, starting
        // at "0".
        lblr6810State[n] = stateLabel(indexed("lblr6810State", n), n < twoStateRows ? "OFF" : "0");
        lblr6810State[n]->setToolTip(item.address);
        // Items sit on even grid rows, and each odd row between them holds a separator line. For
        // example, item 3 is on row 6 with its line on row 5.
        const int row = 2 * n;
        if (n > 0) grid->addWidget(thinLine(), row - 1, 0, 1, 2);
        grid->addWidget(lblr6810[n], row, 0, Qt::AlignRight);
        grid->addWidget(lblr6810State[n], row, 1);
    }
    return fraBMIO[0];
}

QGroupBox* frmDisplayIO::pointFrame(int frame, const QString& caption, const QString& name,
                                    PointLabels& names, PointLabels& states) {
    fraBMIO[frame] = new QGroupBox(caption);
    fraBMIO[frame]->setObjectName(indexed("fraBMIO", frame));
    auto* grid = new QGridLayout(fraBMIO[frame]);
    for (int j = 0; j < PointCount; ++j) {
        names[j] = nameLabel(indexed(name, j), {});
        states[j] = stateLabel(indexed(name + "State", j), "OFF");
        grid->addWidget(names[j], j, 0, Qt::AlignRight);
        grid->addWidget(states[j], j, 1);
    }
    return fraBMIO[frame];
}

void frmDisplayIO::setControlsEnabled(bool enabled) {
    // Every slot of fraBMIO must already be built; a null frame here would be dereferenced.
    for (QWidget* w : fraBMIO) w->setEnabled(enabled);
    for (const auto* labels : {&lblr6810, &lblr6810State}) {
        for (QWidget* w : *labels) w->setEnabled(enabled);
    }
    for (const PointLabels* labels : {&lblTmgChannel, &lblTmgChannelState, &lblSlot00,
                                      &lblSlot00State, &lblSlot02, &lblSlot02State}) {
        for (QWidget* w : *labels) w->setEnabled(enabled);
    }
}

void frmDisplayIO::showDashes() {
    // R6800 values get their dash without a colour change. The point dashes are given the on
    // colour, so a point last shown "off" does not keep its off colour.
    for (QLabel* label : lblr6810State) widgets::showNow(label, "-");
    for (PointLabels* states : {&lblTmgChannelState, &lblSlot00State, &lblSlot02State}) {
        for (QLabel* label : *states) widgets::showNow(label, "-", inOnColour);
    }
}

// ---- activation and the refresh loop ---------------------------------------------------------

void frmDisplayIO::enableOnline() {
    setControlsEnabled(true);
    showDashes();
}

void frmDisplayIO::showOffline() {
    setControlsEnabled(false);
    showDashes();
}

// A state label's colour goes with its word, so it is set only when the word changes: a state
// read on every pass mostly stays as it was, and its palette costs more to look up than its text.
void frmDisplayIO::showTwoState(QLabel* label, bool on) {
    // The value passed is 0 or 1, so that flag is what is compared from pass to pass, not the
    // text.
    widgets::showPacedValue(
        label, on ? 1 : 0, [on] { return on ? QStringLiteral("ON") : QStringLiteral("off"); },
        on ? inOnColour : inOffColour);
}

void frmDisplayIO::showBits(PointLabels& states, long long value) {
    // Bit j of the word drives point j. For example, a value of 5 turns points 0 and 2 ON and
    // leaves the other fourteen off.
    for (int j = 0; j < PointCount; ++j) showTwoState(states[j], ((value >> j) & 1) != 0);
}

bool frmDisplayIO::readPassItem(int item) {
    // Items up to R6800Count index the row table from 0; 12 and 13 pick the timing and slot 0-0
    // cells, and every other item the slot 0-2 cell.
    const char* address = item <= R6800Count   ? r6800Items[item - 1].address
                          : item == timingItem ? timingAddress
                          : item == slot00Item ? slot00Address
                                               : slot02Address;
    const PassRead read = readForPass(address);
    // A stop ends the whole pass, so no later item is read.
    if (read.stop) return false;
    // A read with no text changes no label and lets the pass go on to the next item.
    if (read.text.empty()) return true;
    if (item <= twoStateRows) {
        // Only a value of exactly 1 shows ON; 0 and any other value show off.
        showTwoState(lblr6810State[item - 1], read.value() == 1);
    } else if (item <= R6800Count) {
        const long long value = read.value();
        widgets::showPacedValue(lblr6810State[item - 1], value,
                                [value] { return QString::number(value); });
    } else {
        PointLabels& states = item == timingItem   ? lblTmgChannelState
                              : item == slot00Item ? lblSlot00State
                                                   : lblSlot02State;
        // The whole word is passed on, and showBits uses only its low sixteen bits.
        showBits(states, read.value());
    }
    return true;
}

}  // namespace varnox::screens
