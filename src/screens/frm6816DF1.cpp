#include "frm6816DF1.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <string>

#include "ScreenControls.h"
#include "core/BoardCells.h"
#include "core/Df1Status.h"
#include "core/SetupRecord.h"
#include "widgets/EntryBox.h"
#include "widgets/PacedText.h"
#include "widgets/UpDownArrows.h"

namespace varnox::screens {
namespace {

namespace cells = core::cells;

// The status cells of the online pass, items 1 to 9, shown by lblDisplay(0) to (8).
constexpr const char* statusAddresses[frm6816DF1::StatusBoxCount] = {
    cells::df1Configuration, cells::df1Transmit,      cells::df1PreviousTransmit,
    cells::df1Transaction,   cells::df1ActiveCommand, cells::df1BytesReceived,
    cells::df1CommandBit,    cells::df1LinkLayer,     cells::df1TransactionReceived};

enum Item {
    ConfigurationItem = 1,
    TransmitItem = 2,
    PreviousTransmitItem = 3,
    TransactionItem = 4,
    CommandItem = 5,
    BytesReceivedItem = 6,
    CommandBitItem = 7,
    LinkLayerItem = 8,
    TransactionReceivedItem = 9,
    PlcTypeItem = 10,
    FirstEntryItem = 11,
};

// The settings are the set-up record's parameters 75 (PLC type), 76 (destination node) and
// 77 (destination file number), at their rows' board cells.
constexpr int plcTypeParameter = 75;
constexpr int firstEntryParameter = 76;
constexpr int plcTypeCount = 2;

// The STS and EXT STS codes of a link layer error.
constexpr const char* stsAddress = cells::df1Sts;
constexpr const char* extStsAddress = cells::df1ExtSts;
// Not 0 while the DF1 driver of the R6800 is enabled.
constexpr const char* driverEnabledAddress = cells::df1DriverEnabled;

const link::Message driverWarning{
    "The DF1 Serial Communications Driver is Not Enabled in the R6800.", "WARNING!!",
    link::Icon::Warning, link::Buttons::Ok};

std::string itemAddress(int item) {
    if (item < PlcTypeItem) return statusAddresses[item - 1];
    return core::parameterAddress(plcTypeParameter + item - PlcTypeItem);
}

// A text for 0 and one for 1; nothing for other values.
QString twoStateText(long long value, const char* zero, const char* one) {
    if (value == 0) return zero;
    if (value == 1) return one;
    return {};
}

}  // namespace

frm6816DF1::frm6816DF1(shell::ShellContext& context, QWidget* parent)
    : BoardWindow(context, "frm6816DF1", "K6816DF1", core::CablePort::Prog, parent) {
    auto* right = new QVBoxLayout;
    right->addWidget(linkLayerFrame());
    right->addWidget(setupFrame());
    right->addStretch();
    auto* frames = new QHBoxLayout;
    frames->addWidget(statusFrame(), 0, Qt::AlignTop);
    frames->addLayout(right);
    frames->addWidget(cmdDefault);
    frames->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    layout->addStretch();

    // Nothing is shown before the PROG PORT check or the offline state has decided.
    setStatusControlsEnabled(false);
    setSetupControlsEnabled(false);
    for (QLabel* box : lblDisplay) widgets::showNow(box, "-");
    followOfflineEditing();
}

// ---- controls --------------------------------------------------------------------------------

QGroupBox* frm6816DF1::frame(int index, const QString& caption) {
    fraSetup[index] = new QGroupBox(caption);
    fraSetup[index]->setObjectName(indexed("fraSetup", index));
    return fraSetup[index];
}

QLabel* frm6816DF1::description(int index, const QString& text) {
    lblDescription[index] = new QLabel(text);
    lblDescription[index]->setObjectName(indexed("lblDescription", index));
    return lblDescription[index];
}

void frm6816DF1::addStatusRow(QGridLayout* grid, int row, int box, const QString& label) {
    lblDisplay[box] = valueBox(indexed("lblDisplay", box), 260);
    grid->addWidget(description(box, label), row, 0, Qt::AlignRight);
    grid->addWidget(lblDisplay[box], row, 1);
}

QGroupBox* frm6816DF1::statusFrame() {
    auto* grid = new QGridLayout(frame(0, "K6816-DF1 Communication Status"));
    const char* labels[] = {
        "K6816 Configuration Status:", "Transmit Data Status", "Transmit Data Status (prev.):",
        "Current Transaction:",        "Active Command:",      "Number of BYTES Received:",
        "Received Command BIT Status"};
    for (int box = 0; box < 7; ++box) addStatusRow(grid, box, box, labels[box]);
    return fraSetup[0];
}

QGroupBox* frm6816DF1::linkLayerFrame() {
    auto* grid = new QGridLayout(frame(1, "A/B Link Layer Status"));
    addStatusRow(grid, 0, 7, "Status:");
    addStatusRow(grid, 1, 8, "Current Transaction Received:");
    // Two lines high: the longest errors wrap.
    lblDisplay[7]->setWordWrap(true);
    lblDisplay[7]->setMinimumHeight(2 * lblDisplay[7]->fontMetrics().lineSpacing() + 8);
    lblDisplay[7]->setMinimumWidth(420);
    return fraSetup[1];
}

QGroupBox* frm6816DF1::setupFrame() {
    auto* grid = new QGridLayout(frame(2, "DF1 Communication Set-up"));
    cboSetup = new QComboBox;
    cboSetup->setObjectName("cboSetup");
    cboSetup->addItems({"PLC5", "SLC500"});
    cboSetup->setEditable(false);
    // Nothing is selected until the first value comes.
    cboSetup->setCurrentIndex(-1);
    cboSetup->installEventFilter(this);
    // Only the user's choices: the refresh selecting the board's value is none.
    connect(cboSetup, &QComboBox::activated, this, &frm6816DF1::plcTypeChosen);
    QLabel* label = description(9, "&PLC Type:");
    label->setBuddy(cboSetup);
    grid->addWidget(label, 0, 0, Qt::AlignRight);
    grid->addWidget(cboSetup, 0, 1);
    addEntryRow(grid, 1, 0, "&Destination Node:");
    addEntryRow(grid, 2, 1, "Desination File &Number:");
    grid->setColumnStretch(3, 1);
    return fraSetup[2];
}

// The grid already belongs to its frame: the entry shows its arrows, which without a parent
// would be a window of their own.
void frm6816DF1::addEntryRow(QGridLayout* grid, int row, int entry, const QString& label) {
    widgets::EntryBox::Settings settings;
    settings.minimum = 0;
    settings.maximum = 255;
    settings.rangeTitle = "K6816DF1 Set-up";
    // 255.4 is out of 0-255, although it would be stored as 255.
    settings.rangeAsTyped = true;
    auto* box = new widgets::EntryBox(settings, m_context.prompter);
    box->setObjectName(indexed("txtSetup", entry));
    box->setFixedWidth(70);
    box->setFocusSink(cmdDefault);
    box->setCommit([this, entry](long long value) { commitSetting(entry, value); });
    txtSetup[entry] = box;
    QLabel* name = description(10 + entry, label);
    name->setBuddy(box);
    grid->addWidget(name, row, 0, Qt::AlignRight);
    grid->addWidget(box, row, 1, Qt::AlignLeft);

    updSetup[entry] = new widgets::UpDownArrows;
    updSetup[entry]->setObjectName(indexed("updSetup", entry));
    updSetup[entry]->setFixedSize(18, 24);
    grid->addWidget(updSetup[entry], row, 2, Qt::AlignLeft);
    box->setArrows(updSetup[entry]);
}

void frm6816DF1::setStatusControlsEnabled(bool enabled) {
    fraSetup[0]->setEnabled(enabled);
    fraSetup[1]->setEnabled(enabled);
    for (int n = 0; n < StatusBoxCount; ++n) lblDescription[n]->setEnabled(enabled);
    for (QWidget* box : lblDisplay) box->setEnabled(enabled);
}

void frm6816DF1::setSetupControlsEnabled(bool enabled) {
    fraSetup[2]->setEnabled(enabled);
    for (int n = StatusBoxCount; n < LabelCount; ++n) lblDescription[n]->setEnabled(enabled);
    cboSetup->setEnabled(enabled);
    for (int entry = 0; entry < EntryCount; ++entry) {
        txtSetup[entry]->setEnabled(enabled);
        updSetup[entry]->setEnabled(enabled);
    }
}

// The focus goes to the sink first, so that an entry about to be disabled under the user
// gives its edit up unchecked.
void frm6816DF1::forgetEditing() {
    m_comboReady = false;
    cmdDefault->setFocus();
    m_listEditing = false;
    for (widgets::EntryBox* box : txtSetup) box->endEditing();
}

// ---- activation and the refresh loop ---------------------------------------------------------

void frm6816DF1::enableOnline() {
    warnIfDriverNotEnabled();
    forgetEditing();
    setStatusControlsEnabled(true);
    setSetupControlsEnabled(true);
}

// Once each time the window is enabled for online work. A read that failed says nothing about
// the driver: only a 0 the board sent warns.
void frm6816DF1::warnIfDriverNotEnabled() {
    const PassRead enabled = readForPass(driverEnabledAddress);
    if (!enabled.failed() && enabled.value() == 0) m_context.prompter.ask(driverWarning);
}

void frm6816DF1::showOffline() {
    forgetEditing();
    setStatusControlsEnabled(false);
    for (QLabel* box : lblDisplay) widgets::showNow(box, "-");
    setSetupControlsEnabled(m_context.state.OfflineEditing);
}

void frm6816DF1::offlinePass() {
    showPlcType(parameter(plcTypeParameter));
    for (int entry = 0; entry < EntryCount; ++entry) {
        txtSetup[entry]->showValue(parameter(firstEntryParameter + entry));
    }
}

bool frm6816DF1::readPassItem(int item) {
    const PassRead read = readForPass(itemAddress(item));
    if (read.stop) return false;
    return read.failed() || showItem(item, read);
}

// False when the pass must stop.
bool frm6816DF1::showItem(int item, const PassRead& read) {
    const long long value = read.value();
    const auto pace = [&](int box, auto makeText) {
        widgets::showPacedValue(lblDisplay[box], value, std::move(makeText));
    };
    switch (item) {
        case ConfigurationItem:
            pace(0,
                 [value] { return QString::fromStdString(core::df1ConfigurationStatus(value)); });
            return true;
        case TransmitItem:
        case PreviousTransmitItem:
            pace(item - 1,
                 [value] { return QString::fromStdString(core::df1TransmitStatus(value)); });
            return true;
        case TransactionItem:
        case BytesReceivedItem:
        case TransactionReceivedItem:
            pace(item - 1, [value] { return QString::number(value); });
            return true;
        // The board has no text for other values: the box keeps the last one it showed.
        case CommandItem:
            pace(item - 1, [value] { return twoStateText(value, "Read", "Write"); });
            return true;
        case CommandBitItem:
            pace(item - 1, [value] { return twoStateText(value, "Command", "Reply"); });
            return true;
        case LinkLayerItem:
            return showLinkLayerStatus(value);
        case PlcTypeItem:
            showPlcType(value);
            return true;
        default:
            txtSetup[item - FirstEntryItem]->showValue(value);
            return true;
    }
}

// The STS and EXT STS codes are read only while the link layer reports an error.
bool frm6816DF1::showLinkLayerStatus(long long status) {
    const int box = LinkLayerItem - 1;
    if (status == 0) {
        widgets::showPacedValue(lblDisplay[box], 0,
                                [] { return QString(core::df1LinkLayerSuccess); });
        return true;
    }
    const PassRead sts = readForPass(stsAddress);
    if (sts.stop) return false;
    const PassRead extSts = readForPass(extStsAddress);
    if (extSts.stop) return false;
    if (!sts.failed() && !extSts.failed()) {
        showBox(box, QString::fromStdString(core::df1LinkLayerError(sts.value(), extSts.value())));
    }
    return true;
}

// An empty text leaves the box as it is.
void frm6816DF1::showBox(int box, const QString& text) {
    if (!text.isEmpty()) widgets::showPaced(lblDisplay[box], text);
}

// A PLC type the list does not hold (from a damaged set-up file) selects nothing.
void frm6816DF1::showPlcType(long long index) {
    if (m_listEditing) return;
    const int shown = index >= 0 && index < plcTypeCount ? static_cast<int>(index) : -1;
    if (cboSetup->currentIndex() != shown) cboSetup->setCurrentIndex(shown);
    m_comboReady = true;
}

void frm6816DF1::unload() {
    m_listEditing = false;
    for (widgets::EntryBox* box : txtSetup) box->endEditing();
}

// ---- settings --------------------------------------------------------------------------------

void frm6816DF1::plcTypeChosen(int index) {
    if (!m_comboReady || index < 0 || !mayEditRecord()) return;
    m_listEditing = true;
    setParameter(plcTypeParameter, index);
    if (m_context.link.OnlineMode) {
        writeUnlessFailed(core::parameterAddress(plcTypeParameter), index);
    }
}

void frm6816DF1::commitSetting(int entry, long long value) {
    if (!mayEditRecord()) return;
    const int number = firstEntryParameter + entry;
    setParameter(number, value);
    if (m_context.link.OnlineMode) writeUnlessFailed(core::parameterAddress(number), value);
}

// The list is being edited while it has the focus; Escape gives the focus up.
bool frm6816DF1::eventFilter(QObject* watched, QEvent* event) {
    if (watched != cboSetup) return BoardWindow::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::FocusIn:
            m_listEditing = true;
            break;
        case QEvent::FocusOut:
            // Its own drop-down taking the focus is no end of the edit.
            if (widgets::leavesForAnotherControl(static_cast<QFocusEvent*>(event)->reason())) {
                m_listEditing = false;
            }
            break;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                m_listEditing = false;
                cmdDefault->setFocus();
                return true;
            }
            break;
        default:
            break;
    }
    return BoardWindow::eventFilter(watched, event);
}

}  // namespace varnox::screens
