#pragma once

#include <QComboBox>
#include <QDialog>
#include <optional>
#include <string>

#include "ShellContext.h"
#include "core/CommSettingsFile.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QPushButton;

namespace varnox::widgets {
class UpDownArrows;
}  // namespace varnox::widgets

namespace varnox::shell {

// The serial devices present, read again each time the list opens (an adapter plugged in
// while the window stands shows up).
class SerialDeviceList : public QComboBox {
    Q_OBJECT

public:
    explicit SerialDeviceList(QWidget* parent = nullptr);
    void showPopup() override;
    // Lists the devices present now.
    void refresh();
};

// "Comm Port Settings": the serial port number (1-99) and speed for the link, and the
// device the port number stands for (a device the system lists, or any path typed). Save
// writes the link's settings file and the development system's TAVRIN.SFG files, maps the
// port to the device chosen and reopens the link if it was ONLINE. Shown modally.
class frmSetupComm : public QDialog {
    Q_OBJECT

public:
    static constexpr int MinimumPort = 1;
    static constexpr int MaximumPort = 99;

    explicit frmSetupComm(ShellContext& context, QWidget* parent = nullptr);

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QGroupBox* buildPortFrame();
    QGroupBox* buildSpeedFrame();
    QGroupBox* buildDeviceFrame();
    void chooseListedDevice(int index);
    void loadCurrentSettings();
    void showSettings(const link::CommSettings& settings);
    void showPortDevice();
    std::optional<int> portBoxNumber() const;
    bool portBoxValid();
    void save();
    std::optional<core::FileFault> writeSettingsFiles(const link::CommSettings& settings);
    std::optional<core::FileFault> mapChosenDevice(int port);
    void reopenLink();
    void showLinkOffline();
    void errorBox(const core::FileFault& fault, const std::string& title);

    ShellContext& m_context;
    bool m_wasOnline = false;
    bool m_checking = false;
    bool m_closing = false;
    // The user picked or typed a device: a new port number keeps it.
    bool m_deviceChosen = false;
    QGroupBox* fraCommPort = nullptr;
    QGroupBox* fraPortSpeed = nullptr;
    QLineEdit* txtCommPort = nullptr;
    widgets::UpDownArrows* updCommPort = nullptr;
    QLabel* lblPortDevice = nullptr;
    QRadioButton* optPortSpeed[2] = {nullptr, nullptr};
    QGroupBox* fraPortDevice = nullptr;
    SerialDeviceList* cboPortDevice = nullptr;
    QLineEdit* txtPortDevice = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;
};

}  // namespace varnox::shell
