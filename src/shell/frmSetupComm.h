#pragma once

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

// "Comm Port Settings": the serial port number (1-99) and speed for the link. Save writes
// the link's settings file and the development system's TAVRIN.SFG files and reopens the
// link if it was ONLINE. Shown modally.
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
    void loadCurrentSettings();
    void showSettings(const link::CommSettings& settings);
    void showPortDevice();
    std::optional<int> portBoxNumber() const;
    bool portBoxValid();
    void save();
    std::optional<core::FileFault> writeSettingsFiles(const link::CommSettings& settings);
    void reopenLink();
    void showLinkOffline();
    void errorBox(const core::FileFault& fault, const std::string& title);

    ShellContext& m_context;
    bool m_wasOnline = false;
    bool m_checking = false;
    bool m_closing = false;
    QGroupBox* fraCommPort = nullptr;
    QGroupBox* fraPortSpeed = nullptr;
    QLineEdit* txtCommPort = nullptr;
    widgets::UpDownArrows* updCommPort = nullptr;
    QLabel* lblPortDevice = nullptr;
    QRadioButton* optPortSpeed[2] = {nullptr, nullptr};
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;
};

}  // namespace varnox::shell
