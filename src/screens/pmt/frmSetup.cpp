#include "frmSetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QTabBar>
#include <cstdlib>
#include <string>

#include "core/BoardCells.h"
#include "core/SetupRecord.h"
#include "link/Numbers.h"
#include "widgets/EntryBox.h"
#include "widgets/PacedText.h"

namespace varnox::screens {
namespace {

namespace cells = core::cells;

// The automatic modes' disable bits and the cells they reset.
constexpr int autoOffsetParameter = 45;
constexpr int goodCanValueParameter = 48;
constexpr int goodCanErrorParameter = 49;
constexpr int autoGainParameter = 50;
constexpr int leakerValueParameter = 52;
constexpr int leakerErrorParameter = 53;
constexpr int lowestGoodCanValue = 15;
constexpr int leakerValueWhenManual = 200;

// A refreshed check box shows the board's disable bit: checked while the mode is enabled.
void showDisableBit(QCheckBox* box, long long bit) {
    box->setCheckState(bit <= 0 ? Qt::Checked : Qt::Unchecked);
}

}  // namespace

frmSetup::frmSetup(shell::ShellContext& context, QWidget* parent)
    : BoardWindow(context, "frmSetup", "PMT", core::CablePort::Cal, parent) {
    m_form.setupUi(this, cmdDefault, context.prompter);
    // Nothing is editable before the CAL PORT check or the offline state has decided.
    m_form.setEditingControlsEnabled(false);
    m_form.setDataControlsEnabled(false);
    for (QPushButton* button : m_form.cmdAlarmReset) {
        button->setEnabled(false);
        button->hide();
    }
    m_form.fraSetup[1]->hide();
    connectControls();
}

void frmSetup::connectControls() {
    connect(m_form.tbsSetup, &QTabBar::currentChanged, this, &frmSetup::tabClicked);
    connect(m_form.chkEnableAutoOffset, &QCheckBox::stateChanged, this,
            &frmSetup::autoOffsetChanged);
    connect(m_form.chkEnableAutoGain, &QCheckBox::stateChanged, this, &frmSetup::autoGainChanged);
    for (QPushButton* button : m_form.cmdAlarmReset) {
        connect(button, &QPushButton::clicked, this, &frmSetup::alarmReset);
    }
    for (int entry = 0; entry < PmtEntryCount; ++entry) {
        m_form.txtSetup[entry]->setCommit(
            [this, entry](long long value) { commitEntry(entry, value); });
    }

    shell::ProgramState& state = m_context.state;
    connect(&state, &shell::ProgramState::alarmResetVisibleChanged, this, [this](bool visible) {
        for (QPushButton* button : m_form.cmdAlarmReset) button->setVisible(visible);
    });
    followOfflineEditing();
    // A record from a file brings its own automatic modes.
    connect(&state, &shell::ProgramState::workingSetupChanged, this,
            [this](core::SetupChange change) {
                if (change == core::SetupChange::Replaced) m_checkBoxesSet = false;
            });
}

void frmSetup::endAllEditing() {
    for (widgets::EntryBox* box : m_form.txtSetup) box->endEditing();
}

// ---- activation and the refresh loop ---------------------------------------------------------

void frmSetup::activate() {
    showTab(0);
    for (QPushButton* button : m_form.cmdAlarmReset) button->hide();
    // The poll only announces changes: start it from the hidden buttons, so that its next
    // reading of a standing alarm shows them again.
    m_context.state.setAlarmResetVisible(false);
    BoardWindow::activate();
    m_checkBoxesSet = false;
}

// A click on the other tab ends the pass: the next one reads that tab's items.
bool frmSetup::passMayGoOn() {
    if (!m_tabChanged) return true;
    m_tabChanged = false;
    return false;
}

void frmSetup::enableOnline() {
    m_checkBoxesSet = false;
    endAllEditing();
    m_form.setEditingControlsEnabled(true);
    m_form.setDataControlsEnabled(true);
    for (QPushButton* button : m_form.cmdAlarmReset) button->setEnabled(true);
}

void frmSetup::showOffline() {
    m_checkBoxesSet = false;
    endAllEditing();
    for (QPushButton* button : m_form.cmdAlarmReset) button->setEnabled(false);
    const bool editing = m_context.state.OfflineEditing;
    // An entry that is disabled under the user must not check or commit what it holds.
    QWidget* focus = QApplication::focusWidget();
    if (!editing && focus != nullptr && isAncestorOf(focus)) cmdDefault->setFocus();
    m_form.setEditingControlsEnabled(editing);
    m_form.setDataControlsEnabled(false);
}

bool frmSetup::readPassItem(int item) {
    const PmtItem& cell = pmtItems[item];
    const PassRead read = readForPass(core::parameterAddress(cell.parameter));
    if (read.stop) return false;
    if (read.text.empty()) return true;
    long long sign = 0;
    if (cell.kind == PmtItemKind::Offset) {
        const PassRead signRead = readForPass(core::parameterAddress(OffsetSignParameter));
        // A sign that failed to arrive would show a wrong offset.
        if (signRead.stop) return false;
        if (signRead.text.empty()) return true;
        sign = signRead.value();
    }
    showItem(item, read.value(), sign);
    return true;
}

void frmSetup::offlinePass() {
    const long long sign = parameter(OffsetSignParameter);
    for (int item = 0; item < PmtItemCount; ++item) {
        showItem(item, parameter(pmtItems[item].parameter), sign);
    }
}

void frmSetup::showItem(int item, long long value, long long sign) {
    const PmtItem& cell = pmtItems[item];
    switch (cell.kind) {
        case PmtItemKind::AutoOffset:
            if (!m_checkBoxesSet) showDisableBit(m_form.chkEnableAutoOffset, value);
            return;
        case PmtItemKind::AutoGain:
            if (m_checkBoxesSet) return;
            showDisableBit(m_form.chkEnableAutoGain, value);
            m_checkBoxesSet = true;
            return;
        case PmtItemKind::Offset:
            m_form.txtSetup[cell.control]->showOffset(value, sign);
            return;
        case PmtItemKind::Entry:
            m_form.txtSetup[cell.control]->showValue(value);
            return;
        case PmtItemKind::DataBox: {
            widgets::showPaced(m_form.lblData[cell.control], QString::number(value));
            return;
        }
    }
}

void frmSetup::unload() {
    endAllEditing();
}

// ---- tabs ------------------------------------------------------------------------------------

void frmSetup::showTab(int tab) {
    m_form.fraSetup[0]->hide();
    m_form.fraSetup[1]->hide();
    m_form.fraSetup[tab]->show();
}

int frmSetup::firstPassItem() const {
    return m_form.tbsSetup->currentIndex() == 0 ? SetupTabFirstItem : DataTabFirstItem;
}

int frmSetup::lastPassItem() const {
    return m_form.tbsSetup->currentIndex() == 0 ? SetupTabLastItem : DataTabLastItem;
}

void frmSetup::tabClicked(int tab) {
    if (tab < 0) return;
    showTab(tab);
    m_tabChanged = true;
    m_checkBoxesSet = false;
}

// ---- automatic modes -------------------------------------------------------------------------

void frmSetup::autoOffsetChanged(int state) {
    if (state == Qt::PartiallyChecked) return;
    // Grey only until the first value: from then on a click toggles between the two states.
    m_form.chkEnableAutoOffset->setTristate(false);
    const bool checked = state == Qt::Checked;
    // The board sets the offset itself while the mode is on.
    setEntryLocked(0, checked);
    setEntryLocked(10, checked);
    setEntryLocked(1, !checked);
    setEntryLocked(2, !checked);
    // The refresh set the box: nothing to store.
    if (!m_checkBoxesSet || !mayEditRecord()) return;
    const int disableBit = checked ? 0 : 1;
    if (m_context.link.OnlineMode) writeAutoOffset(checked, disableBit);
    setParameter(autoOffsetParameter, disableBit);
    if (!checked) {
        setParameter(goodCanValueParameter, 0);
        setParameter(goodCanErrorParameter, 0);
    } else if (parameter(goodCanValueParameter) < lowestGoodCanValue) {
        setParameter(goodCanValueParameter, lowestGoodCanValue);
    }
}

void frmSetup::writeAutoOffset(bool checked, int disableBit) {
    writeParameter(autoOffsetParameter, disableBit);
    if (!checked) {
        writeParameter(goodCanValueParameter, 0);
        writeParameter(goodCanErrorParameter, 0);
        return;
    }
    link::RSComm& link = m_context.link;
    if (link.CommError) return;
    const link::BoardRead goodCanValue =
        link.readCell(core::parameterAddress(goodCanValueParameter));
    // A failed read: the record keeps what it holds.
    if (goodCanValue.linkFailed || link.CommErrorAlert || !goodCanValue.value) return;
    setParameter(goodCanValueParameter, *goodCanValue.value);
    if (parameter(goodCanValueParameter) < lowestGoodCanValue) {
        writeParameter(goodCanValueParameter, lowestGoodCanValue);
    }
}

void frmSetup::autoGainChanged(int state) {
    if (state == Qt::PartiallyChecked) return;
    m_form.chkEnableAutoGain->setTristate(false);
    const bool checked = state == Qt::Checked;
    setEntryLocked(4, !checked);
    setEntryLocked(5, !checked);
    if (!m_checkBoxesSet || !mayEditRecord()) return;
    const int disableBit = checked ? 0 : 1;
    if (m_context.link.OnlineMode) writeAutoGain(checked, disableBit);
    setParameter(autoGainParameter, disableBit);
    if (!checked) {
        setParameter(leakerValueParameter, leakerValueWhenManual);
        setParameter(leakerErrorParameter, 0);
    }
}

void frmSetup::writeAutoGain(bool checked, int disableBit) {
    writeParameter(autoGainParameter, disableBit);
    if (checked) return;
    writeParameter(leakerValueParameter, leakerValueWhenManual);
    writeParameter(leakerErrorParameter, 0);
}

void frmSetup::setEntryLocked(int entry, bool locked) {
    // A locked entry follows the refresh again, whatever was being typed into it.
    if (locked) m_form.txtSetup[entry]->endEditing();
    m_form.txtSetup[entry]->setLocked(locked);
}

// ---- commits and commands --------------------------------------------------------------------

void frmSetup::commitEntry(int entry, long long value) {
    if (!mayEditRecord()) return;
    const PmtItem& cell = pmtItems[pmtEntries[entry].item];
    if (cell.kind == PmtItemKind::Offset) {
        setParameter(OffsetMagnitudeParameter, std::llabs(value));
        setParameter(OffsetSignParameter, value < 0 ? 1 : 0);
    } else {
        setParameter(cell.parameter, value);
    }
    if (!m_context.link.OnlineMode) return;
    if (cell.kind == PmtItemKind::Offset) {
        writeParameter(OffsetMagnitudeParameter, parameter(OffsetMagnitudeParameter));
        writeParameter(OffsetSignParameter, parameter(OffsetSignParameter));
        return;
    }
    writeParameter(cell.parameter, parameter(cell.parameter));
}

void frmSetup::alarmReset() {
    if (m_context.link.OnlineMode) writeUnlessFailed(cells::resetMaintAlarm, 1);
}

// The value to the board cell of the parameter's row.
void frmSetup::writeParameter(int number, long long value) {
    writeUnlessFailed(core::parameterAddress(number), value);
}

}  // namespace varnox::screens
