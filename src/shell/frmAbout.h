#pragma once

#include <QDialog>

namespace varnox::shell {

// "About VARNOX": title, version, support text, and a button that starts the system's
// system-information tool where one is installed.
class frmAbout : public QDialog {
    Q_OBJECT

public:
    explicit frmAbout(QWidget* parent = nullptr);
};

}  // namespace varnox::shell
