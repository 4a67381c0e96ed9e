/*
 * Builds the fixed-size about dialog: a title, the build's version, two wrapped support texts, an
 * OK button and a System Info button. The constructor looks up the tool's path once, lays out the
 * controls, and then either names the tool in the button's tooltip or disables the button and
 * gives the reason there. Pressing the button starts that path detached.
 */
#include "frmAbout.h"

#include <QFileInfo>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "core/Version.h"
#include "widgets/WindowPlacement.h"

namespace varnox::shell {
namespace {

const char* const supportText =
    "VARNOX is the set-up and service utility for the can-inspection machine. It watches the "
    "machine live, edits its set-up parameters online and offline, and moves parameters and "
    "programs between this PC and the machine's controller board.";
const char* const contactText = "For support, contact your machine supplier's service department.";

QLabel* label(const QString& name, const QString& text, QWidget* parent) {
    auto* result = new QLabel(text, parent);
    result->setObjectName(name);
    result->setWordWrap(true);
    return result;
}

}  // namespace

frmAbout::frmAbout(QWidget* parent) : frmAbout(systemInfoTools(), parent) {}

frmAbout::frmAbout(const QStringList& toolCandidates, QWidget* parent)
    : QDialog(parent), m_tool(findSystemInfoTool(toolCandidates)) {
    setObjectName("frmAbout");
    setWindowTitle("About VARNOX");
    // buildControls must run first, because offerTool sets the tooltip on, or disables, the
    // m_systemInfo button it creates.
    buildControls();
    offerTool();
    adjustSize();
    // The dialog is pinned at the size its layout asks for, so the user cannot resize it.
    setFixedSize(size());
    widgets::CenterForm(this);
}

QStringList frmAbout::systemInfoTools() {
#ifdef _WIN32
    return {"msinfo32"};
#else
    return {"hardinfo2", "hardinfo", "kinfocenter", "gnome-system-monitor"};
#endif
}

QString frmAbout::findSystemInfoTool(const QStringList& candidates) {
    // Candidates are tried in list order, so the first one found wins. An empty list, or one where
    // nothing can be run, gives an empty string, which offerTool takes as no tool.
    for (const QString& name : candidates) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty()) return found;
    }
    return {};
}

QString frmAbout::versionText() {
    return "Version " + QString::fromStdString(core::versionNumber());
}

void frmAbout::buildControls() {
    auto* title = label("lblTitle", "VARNOX", this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    // The title is 1.8 times the label's default point size, so 9 pt becomes 16.2 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
    title->setFont(titleFont);

    auto* text = new QVBoxLayout;
    text->addWidget(title);
    text->addWidget(label("lblVersion", versionText(), this));
    text->addSpacing(8);
    text->addWidget(label("lblDescription", supportText, this));
    text->addWidget(label("lblSupport", contactText, this));
    text->addStretch();

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("cmdOK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    m_systemInfo = new QPushButton("&System Info...", this);
    m_systemInfo->setObjectName("cmdSysInfo");
    // Not auto-default, so Enter presses OK even while this button has focus.
    m_systemInfo->setAutoDefault(false);
    connect(m_systemInfo, &QPushButton::clicked, this, &frmAbout::startSystemInfo);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addStretch();
    buttons->addWidget(m_systemInfo);

    auto* layout = new QGridLayout(this);
    layout->addLayout(text, 0, 0);
    layout->addLayout(buttons, 0, 1);
    // Column 0 keeps at least 320 pixels so the wrapped texts do not squeeze into a narrow column.
    layout->setColumnMinimumWidth(0, 320);
}

void frmAbout::offerTool() {
    if (m_tool.isEmpty()) {
        disableSystemInfo("No system information tool was found on this computer.");
        return;
    }
    // The tooltip names only the file, so a found /usr/bin/hardinfo shows "Starts hardinfo".
    m_systemInfo->setToolTip("Starts " + QFileInfo(m_tool).fileName());
}

// A failed start disables the button and puts the reason in its tooltip, so the start is not tried
// again.
void frmAbout::startSystemInfo() {
    // The tool runs on its own; closing the about box or VARNOX leaves it open.
    if (!QProcess::startDetached(m_tool, {}))
        disableSystemInfo("The system information tool could not be started.");
}

void frmAbout::disableSystemInfo(const QString& reason) {
    m_systemInfo->setEnabled(false);
    m_systemInfo->setToolTip(reason);
}

}  // namespace varnox::shell
