/*
 * Builds the PMT set-up window's controls and keeps pointers to them in public arrays so that the
 * window can fill, lock and enable them. setupUi must run first: it stores the focus sink and
 * prompter that every entry row reads, then stacks a tab bar, the set-up page, the data page and
 * the focus-sink row in one vertical layout, with both pages present and one of them hidden by the
 * window. Each entry row takes its caption, range, form and read-only flag from the pmtEntries
 * table by index, and each data box takes its label from pmtDataBoxes. The two enable methods walk
 * these arrays and dereference them unchecked, apart from the arrows, so they are only valid after
 * setupUi.
 */
#include "PmtSetupForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "screens/ScreenControls.h"
#include "widgets/EntryBox.h"
#include "widgets/UpDownArrows.h"

namespace varnox::screens {
namespace {

// Grey until the window has a value for it.
QCheckBox* autoModeBox(const QString& name, const QString& caption) {
    // Tristate is needed before the partial state can be set; the window drops it once a real
    // value arrives.
    auto* box = new QCheckBox(caption);
    box->setObjectName(name);
    box->setTristate(true);
    box->setCheckState(Qt::PartiallyChecked);
    return box;
}

}  // namespace

void PmtSetupForm::setupUi(QWidget* window, QPushButton* focusSink, link::Prompter& prompter) {
    // Stored before the pages are built, because addEntryRow hands both of them to every entry it
    // creates.
    m_focusSink = focusSink;
    m_prompter = &prompter;
    tbsSetup = new QTabBar;
    tbsSetup->setObjectName("tbsSetup");
    tbsSetup->addTab("PMT Set&up Parameters");
    tbsSetup->addTab("View PM&T Data");
    tbsSetup->setExpanding(false);

    auto* sink = new QHBoxLayout;
    sink->addWidget(focusSink);
    sink->addStretch();

    auto* layout = new QVBoxLayout(window);
    layout->addWidget(tbsSetup);
    // Both pages get the same stretch and share the space; showing one and hiding the other is
    // left to the window.
    layout->addWidget(setupPage(), 1);
    layout->addWidget(dataPage(), 1);
    layout->addLayout(sink);
}

// The pages are borderless frames; the tab strip shows one of them.
QFrame* PmtSetupForm::page(int tab, const QString& caption) {
    // The frame is kept in fraSetup under its tab index, and that array is what the window shows
    // and hides.
    fraSetup[tab] = new QFrame;
    fraSetup[tab]->setObjectName(indexed("fraSetup", tab));
    fraSetup[tab]->setAccessibleName(caption);
    return fraSetup[tab];
}

QFrame* PmtSetupForm::setupPage() {
    chkEnableAutoOffset = autoModeBox("chkEnableAutoOffset", "Enable Automatic &Offset Mode:");
    chkEnableAutoGain =
        autoModeBox("chkEnableAutoGain", "Enable Automatic Gain &Calibration Mode:");
    auto* layout = new QVBoxLayout(page(0, "PMT Setup Parameters"));
    // Two columns, so that the page fits a window of 800 pixels.
    auto* frames = new QGridLayout;
    layout->addLayout(frames);
    // The lists are entry indices into pmtEntries and txtSetup: the offset frame takes 0 to 2 and
    // the input frame 7 and 8, both in column 0.
    frames->addWidget(setupFrame(0, "PMT Offset", chkEnableAutoOffset, {0, 1, 2}), 0, 0);
    frames->addWidget(setupFrame(2, "PMT Input", nullptr, {7, 8}), 1, 0);
    // The calibration frame holds entries 3 to 6 and spans both rows of column 1, beside the other
    // two.
    frames->addWidget(setupFrame(1, "Leaker Calibration", chkEnableAutoGain, {3, 4, 5, 6}), 0, 1, 2,
                      1);
    // Column 2 is empty; its stretch takes the spare width and keeps the two frames packed to the
    // left.
    frames->setColumnStretch(2, 1);
    layout->addStretch(1);
    layout->addWidget(alarmResetButton(0), 0, Qt::AlignHCenter);
    return fraSetup[0];
}

QFrame* PmtSetupForm::dataPage() {
    auto* layout = new QVBoxLayout(page(1, "View PMT Data"));
    auto* entries = new QGridLayout;
    layout->addLayout(entries);
    // Entries 9 and 10 sit above the data frames on this page, yet setEditingControlsEnabled still
    // enables them with the set-up entries.
    addEntryRow(entries, 0, 9);
    addEntryRow(entries, 1, 10);
    entries->setColumnStretch(3, 1);
    auto* frames = new QHBoxLayout;
    layout->addLayout(frames);
    // The two ranges meet at GoodCanBoxCount and end at PmtDataBoxCount - 1, so each data box
    // lands in exactly one frame.
    frames->addWidget(dataFrame(0, "Good Can Data", 0, GoodCanBoxCount - 1), 0, Qt::AlignTop);
    frames->addWidget(dataFrame(1, "Rejected Can Data", GoodCanBoxCount, PmtDataBoxCount - 1), 0,
                      Qt::AlignTop);
    frames->addStretch(1);
    layout->addStretch(1);
    layout->addWidget(alarmResetButton(1), 0, Qt::AlignHCenter);
    return fraSetup[1];
}

QGroupBox* PmtSetupForm::setupFrame(int frame, const QString& caption, QCheckBox* check,
                                    std::initializer_list<int> entries) {
    fraPMTSetup[frame] = new QGroupBox(caption);
    fraPMTSetup[frame]->setObjectName(indexed("fraPMTSetup", frame));
    auto* grid = new QGridLayout(fraPMTSetup[frame]);
    int row = 0;
    if (check != nullptr) grid->addWidget(check, row++, 0, 1, 3);
    for (const int entry : entries) addEntryRow(grid, row++, entry);
    grid->setRowStretch(row, 1);
    return fraPMTSetup[frame];
}

QGroupBox* PmtSetupForm::dataFrame(int frame, const QString& caption, int firstBox, int lastBox) {
    fraPMTData[frame] = new QGroupBox(caption);
    fraPMTData[frame]->setObjectName(indexed("fraPMTData", frame));
    auto* grid = new QGridLayout(fraPMTData[frame]);
    // Grid rows count from firstBox, so the rejected-can frame also starts at row 0.
    for (int box = firstBox; box <= lastBox; ++box) {
        // Value labels are indexed by box and description labels by the table's label number,
        // which is why the two arrays are kept apart.
        const int label = pmtDataBoxes[box].label;
        lblDescription[label] = new QLabel(pmtDataBoxes[box].caption);
        lblDescription[label]->setObjectName(indexed("lblDescription", label));
        lblData[box] = valueBox(indexed("lblData", box), 70);
        lblData[box]->setFixedWidth(80);
        grid->addWidget(lblDescription[label], box - firstBox, 0, Qt::AlignRight);
        grid->addWidget(lblData[box], box - firstBox, 1);
    }
    return fraPMTData[frame];
}

// The grid must already belong to a widget: the entry shows or hides its arrows, and arrows
// without a parent would be shown as a window of their own.
void PmtSetupForm::addEntryRow(QGridLayout* grid, int row, int entry) {
    // The entry index picks the table row, and the same index names the box and its arrows.
    const PmtEntry& info = pmtEntries[entry];
    widgets::EntryBox::Settings settings;
    settings.form = info.form;
    settings.minimum = info.minimum;
    settings.maximum = info.maximum;
    settings.rangeTitle = "Set-up";
    settings.readOnly = info.readOnly;
    auto* box = new widgets::EntryBox(settings, *m_prompter);
    box->setObjectName(indexed("txtSetup", entry));
    box->setFixedWidth(70);
    box->setFocusSink(m_focusSink);
    txtSetup[entry] = box;

    auto* label = new QLabel(info.caption);
    label->setObjectName(indexed("lblDescription", info.label));
    // As buddy, the label's & mnemonic moves the focus into the entry.
    label->setBuddy(box);
    lblDescription[info.label] = label;
    grid->addWidget(label, row, 0, Qt::AlignRight);
    grid->addWidget(box, row, 1);
    // Read-only entries get no arrows, so their updSetup slot stays null, and
    // setEditingControlsEnabled skips those nulls.
    if (info.readOnly) return;

    auto* arrows = new widgets::UpDownArrows;
    arrows->setObjectName(indexed("updSetup", entry));
    arrows->setFixedSize(18, 24);
    grid->addWidget(arrows, row, 2, Qt::AlignLeft);
    box->setArrows(arrows);
    updSetup[entry] = arrows;
}

QPushButton* PmtSetupForm::alarmResetButton(int index) {
    cmdAlarmReset[index] = new QPushButton("Reset M&AINT Alarm");
    cmdAlarmReset[index]->setObjectName(indexed("cmdAlarmReset", index));
    return cmdAlarmReset[index];
}

void PmtSetupForm::setEditingControlsEnabled(bool enabled) {
    // Covers the three set-up frames and every entry's label, box and arrows, plus both check
    // boxes.
    for (QWidget* w : fraPMTSetup) w->setEnabled(enabled);
    for (const PmtEntry& entry : pmtEntries) lblDescription[entry.label]->setEnabled(enabled);
    for (QWidget* w : txtSetup) w->setEnabled(enabled);
    for (QWidget* w : updSetup) {
        if (w != nullptr) w->setEnabled(enabled);
    }
    chkEnableAutoOffset->setEnabled(enabled);
    chkEnableAutoGain->setEnabled(enabled);
}

void PmtSetupForm::setDataControlsEnabled(bool enabled) {
    for (QWidget* w : fraPMTData) w->setEnabled(enabled);
    // Only the data boxes' description labels are touched here; the entry labels belong to the
    // editing group.
    for (const PmtDataBox& box : pmtDataBoxes) lblDescription[box.label]->setEnabled(enabled);
    for (QWidget* w : lblData) w->setEnabled(enabled);
}

}  // namespace varnox::screens
