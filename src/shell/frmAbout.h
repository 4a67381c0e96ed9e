#pragma once

#include <QDialog>
#include <QStringList>

class QPushButton;

namespace varnox::shell {

// "About VARNOX": title, version, support text, and a button that starts the system's
// system-information tool where one is installed.
class frmAbout : public QDialog {
    Q_OBJECT

public:
    explicit frmAbout(QWidget* parent = nullptr);
    // Offers the first of `toolCandidates` that can be run (a name looked up in PATH, or a
    // full path).
    frmAbout(const QStringList& toolCandidates, QWidget* parent);

    // The system-information tools this platform is known to have, most useful first.
    static QStringList systemInfoTools();
    // The full path of the first candidate that can be run; empty when there is none.
    static QString findSystemInfoTool(const QStringList& candidates);

    // "Version 1.2.4", from the build's version numbers.
    static QString versionText();

private:
    void buildControls();
    void offerTool();
    void startSystemInfo();
    void disableSystemInfo(const QString& reason);

    QString m_tool;
    QPushButton* m_systemInfo = nullptr;
};

}  // namespace varnox::shell
