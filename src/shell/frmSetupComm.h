#pragma once

#include <QDialog>

#include "ShellContext.h"

class QLineEdit;
class QRadioButton;
class QPushButton;

namespace varnox::shell {

class UpDownArrows;

// "Comm Port Settings": the serial port number (1-99) and speed for the link. Save writes
// the link's settings file and the development system's TAVRIN.SFG files and reopens the
// link if it was ONLINE. Shown modally.
class frmSetupComm : public QDialog {
    Q_OBJECT

public:
    explicit frmSetupComm(ShellContext& context, QWidget* parent = nullptr);

private:
    void loadCurrentSettings();
    bool portBoxValid();
    void save();

    ShellContext& m_context;
    bool m_wasOnline = false;
    QLineEdit* txtCommPort = nullptr;
    UpDownArrows* updCommPort = nullptr;
    QRadioButton* optPortSpeed[2] = {nullptr, nullptr};
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;
};

}  // namespace varnox::shell
