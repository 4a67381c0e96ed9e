#include "frmSetupComm.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <filesystem>

#include "link/ErrorText.h"
#include "link/Numbers.h"
#include "link/PortTable.h"
#include "link/ProgramFolder.h"
#include "qtcore/SerialDevices.h"
#include "widgets/EntryBox.h"
#include "widgets/NumberText.h"
#include "widgets/UpDownArrows.h"
#include "widgets/WindowPlacement.h"

namespace varnox::shell {
namespace {

using core::fileFault::typeMismatch;

constexpr int slowSpeed = 9600;
constexpr int fastSpeed = 19200;

// The development system's folders, each with its own copy of the port number.
const char* const developmentFolders[] = {"TAV51", "TAV96", "PLS51"};

// The development system counts its ports from 0.
std::optional<core::FileFault> writeDevelopmentPort(const std::filesystem::path& file, int port) {
    return core::writeSettingsText(file, std::to_string(port - 1) + "\r\n");
}

}  // namespace

SerialDeviceList::SerialDeviceList(QWidget* parent) : QComboBox(parent) {
    setPlaceholderText("Choose a serial device");
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    refresh();
}

void SerialDeviceList::showPopup() {
    refresh();
    QComboBox::showPopup();
}

// Each device by what the system knows of it; the path a port is mapped to goes with it.
void SerialDeviceList::refresh() {
    clear();
    for (const qtcore::SerialDevice& device : qtcore::presentSerialDevices()) {
        const QString path = QString::fromStdString(device.path.string());
        addItem(QString::fromStdString(qtcore::describe(device)), path);
        setItemData(count() - 1, path, Qt::ToolTipRole);
    }
    setCurrentIndex(-1);
}

frmSetupComm::frmSetupComm(ShellContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
    setObjectName("frmSetupComm");
    setWindowTitle("Comm Port Settings");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    buildControls();
    adjustSize();
    widgets::CenterForm(this);
    m_wasOnline = m_context.connection.online();
    loadCurrentSettings();
}

void frmSetupComm::buildControls() {
    cmdSave = new QPushButton("&Save", this);
    cmdSave->setObjectName("cmdSave");
    cmdSave->setDefault(true);
    cmdCancel = new QPushButton("&Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    // A click on either button leaves the focus in the port box, so Cancel closes without
    // its check and Save runs the check once, itself.
    cmdSave->setFocusPolicy(Qt::TabFocus);
    cmdCancel->setFocusPolicy(Qt::TabFocus);
    connect(cmdSave, &QPushButton::clicked, this, &frmSetupComm::save);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    auto* frames = new QVBoxLayout;
    frames->addWidget(buildPortFrame());
    frames->addWidget(buildSpeedFrame());
    frames->addWidget(buildDeviceFrame());
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(frames);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QGroupBox* frmSetupComm::buildPortFrame() {
    fraCommPort = new QGroupBox("Comm Port", this);
    fraCommPort->setObjectName("fraCommPort");
    txtCommPort = new QLineEdit("1", fraCommPort);
    txtCommPort->setObjectName("txtCommPort");
    txtCommPort->setAlignment(Qt::AlignCenter);
    txtCommPort->installEventFilter(this);
    updCommPort = new widgets::UpDownArrows(fraCommPort);
    updCommPort->setObjectName("updCommPort");
    updCommPort->setRange(MinimumPort, MaximumPort);
    updCommPort->setBuddy(txtCommPort);
    lblPortDevice = new QLabel(fraCommPort);
    lblPortDevice->setObjectName("lblPortDevice");
    connect(txtCommPort, &QLineEdit::textChanged, this, &frmSetupComm::showPortDevice);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(txtCommPort);
    row->addWidget(updCommPort);
    auto* layout = new QVBoxLayout(fraCommPort);
    layout->addLayout(row);
    layout->addWidget(lblPortDevice);
    return fraCommPort;
}

QGroupBox* frmSetupComm::buildSpeedFrame() {
    fraPortSpeed = new QGroupBox("Port Speed", this);
    fraPortSpeed->setObjectName("fraPortSpeed");
    auto* layout = new QVBoxLayout(fraPortSpeed);
    const int speeds[2] = {slowSpeed, fastSpeed};
    for (int i = 0; i < 2; ++i) {
        optPortSpeed[i] = new QRadioButton(QString::number(speeds[i]), fraPortSpeed);
        optPortSpeed[i]->setObjectName(QString("optPortSpeed(%1)").arg(i));
        layout->addWidget(optPortSpeed[i]);
    }
    optPortSpeed[0]->setChecked(true);
    return fraPortSpeed;
}

// The system's list never shows a pseudo-terminal or a device it does not know: any path
// may be typed in the box below the list.
QGroupBox* frmSetupComm::buildDeviceFrame() {
    fraPortDevice = new QGroupBox("Device", this);
    fraPortDevice->setObjectName("fraPortDevice");
    cboPortDevice = new SerialDeviceList(fraPortDevice);
    cboPortDevice->setObjectName("cboPortDevice");
    txtPortDevice = new QLineEdit(fraPortDevice);
    txtPortDevice->setObjectName("txtPortDevice");
    txtPortDevice->setPlaceholderText("or type a device path");
    txtPortDevice->setMinimumWidth(fontMetrics().horizontalAdvance(QString(36, 'x')));
    connect(cboPortDevice, &QComboBox::activated, this, &frmSetupComm::chooseListedDevice);
    connect(txtPortDevice, &QLineEdit::textEdited, this, [this] { m_deviceChosen = true; });
    auto* layout = new QVBoxLayout(fraPortDevice);
    layout->addWidget(cboPortDevice);
    layout->addWidget(txtPortDevice);
    return fraPortDevice;
}

void frmSetupComm::chooseListedDevice(int index) {
    txtPortDevice->setText(cboPortDevice->itemData(index).toString());
    m_deviceChosen = true;
}

// ---- load ----------------------------------------------------------------------------------

// A missing or empty file shows the defaults; nothing is written here. A damaged file shows
// the designed values (port 1, 9600), not half of what it held.
void frmSetupComm::loadCurrentSettings() {
    link::CommSettings settings;
    std::optional<core::FileFault> fault =
        core::readCommSettings(m_context.link.CommSettingsFile(), settings);
    if (!fault && !link::wholeNumber(settings.speed)) fault = typeMismatch;
    showSettings(fault ? link::CommSettings{} : settings);
    if (fault) errorBox(*fault, "SetupComm CurrentSettings");
}

// The port brought into 1-99 and the speed into 9600 or 19200, as the link itself does.
void frmSetupComm::showSettings(const link::CommSettings& settings) {
    const link::CommSettings shown = core::clampedCommSettings(settings);
    txtCommPort->setText(QString::number(shown.port));
    updCommPort->setValue(shown.port);
    optPortSpeed[shown.speed == std::to_string(fastSpeed) ? 1 : 0]->setChecked(true);
    showPortDevice();
}

// Port n is whatever the port table maps it to; show which device that is, since the number
// alone says little on this platform. Until the user chooses a device, the device box shows
// the port's.
void frmSetupComm::showPortDevice() {
    const std::optional<int> port = portBoxNumber();
    if (!port) {
        lblPortDevice->clear();
        return;
    }
    const QString device = QString::fromStdString(
        link::PortTable(m_context.places.portsFolder()).device(*port).string());
    lblPortDevice->setText(QString("COM%1 = %2").arg(*port).arg(device));
    if (!m_deviceChosen) txtPortDevice->setText(device);
}

// ---- the port box ----------------------------------------------------------------------------

// The box's whole number (halves to the even neighbour) when its text passes the check.
std::optional<int> frmSetupComm::portBoxNumber() const {
    const std::optional<double> value = widgets::numericValue(txtCommPort->text());
    if (!value || *value < updCommPort->minimum() || *value > updCommPort->maximum()) {
        return std::nullopt;
    }
    return static_cast<int>(widgets::roundHalfEven(*value));
}

bool frmSetupComm::portBoxValid() {
    if (portBoxNumber()) return true;
    m_checking = true;
    m_context.prompter.ask(
        widgets::rangeMessage(updCommPort->minimum(), updCommPort->maximum(), "Comm Port"));
    m_checking = false;
    txtCommPort->setFocus(Qt::OtherFocusReason);
    widgets::SelectAllText(txtCommPort);
    return false;
}

bool frmSetupComm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtCommPort && event->type() == QEvent::FocusOut) {
        // Another window coming to the front (the range box among them) is no leave.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (widgets::leavesForAnotherControl(reason) && !m_checking && !m_closing && isVisible()) {
            portBoxValid();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmSetupComm::done(int result) {
    m_closing = true;
    QDialog::done(result);
}

// ---- save ----------------------------------------------------------------------------------

void frmSetupComm::save() {
    if (!portBoxValid()) return;
    m_context.connection.closeForSettings();
    link::CommSettings settings;
    settings.port = *portBoxNumber();
    settings.speed = std::to_string(optPortSpeed[1]->isChecked() ? fastSpeed : slowSpeed);
    if (const auto fault = writeSettingsFiles(settings)) {
        errorBox(*fault, "SetupComm");
        if (m_wasOnline) showLinkOffline();
        return;
    }
    if (m_wasOnline) {
        reopenLink();
    } else {
        accept();
    }
}

// Each file is written whole and closed before the link reads it.
std::optional<core::FileFault> frmSetupComm::writeSettingsFiles(
    const link::CommSettings& settings) {
    if (auto fault = core::saveCommSettings(m_context.link.CommSettingsFile(), settings,
                                            core::CommSettingsForm::CommPortWindow)) {
        return fault;
    }
    for (const char* name : developmentFolders) {
        const std::filesystem::path folder = m_context.places.developmentFolder(name);
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) continue;
        if (auto fault =
                writeDevelopmentPort(link::childNoCase(folder, "TAVRIN.SFG"), settings.port)) {
            return fault;
        }
    }
    return mapChosenDevice(settings.port);
}

// The port table keeps the device's stable name, so the mapping survives the adapter coming
// back under another number.
std::optional<core::FileFault> frmSetupComm::mapChosenDevice(int port) {
    const std::string typed = txtPortDevice->text().trimmed().toStdString();
    const link::PortTable table(m_context.places.portsFolder());
    if (!m_deviceChosen || typed.empty() || table.device(port) == typed) return std::nullopt;
    if (const std::error_code error = table.map(port, qtcore::stableDevicePath(typed))) {
        return core::fileFaultFor(error.value());
    }
    return std::nullopt;
}

// The link reports its own failure to open; the window then stays for another try.
void frmSetupComm::reopenLink() {
    if (m_context.connection.reopenAfterSettings()) {
        accept();
        return;
    }
    showLinkOffline();
}

// The link was closed for the save and stays closed: the status bar and the View menu must
// not go on saying ONLINE.
void frmSetupComm::showLinkOffline() {
    m_context.goOffline();
}

void frmSetupComm::errorBox(const core::FileFault& fault, const std::string& title) {
    m_context.prompter.ask({link::errorNumberText(fault.number, fault.description), title,
                            link::Icon::Information, link::Buttons::Ok});
}

}  // namespace varnox::shell
