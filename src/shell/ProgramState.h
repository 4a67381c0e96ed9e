#pragma once

#include <QObject>
#include <QString>

#include "ChildWindow.h"
#include "core/AlarmPoll.h"
#include "core/SetupDocument.h"

namespace varnox::shell {

// What the whole program shares: the set-up document (the record's four copies and its
// file), the mode flags, the system message and the main window's public paths. Owned by the
// main window; windows get a reference. Setters that others must react to emit a signal.
class ProgramState : public QObject {
    Q_OBJECT

public:
    ProgramState();

    // Every change of the working record goes through the document; its notice comes back
    // as workingSetupChanged.
    core::SetupDocument& document() { return m_document; }
    const core::SetupDocument& document() const { return m_document; }
    const core::SetupRecord& CurrentSetup() const { return m_document.CurrentSetup(); }
    const core::SetupRecord& SavedSetup() const { return m_document.SavedSetup(); }
    bool SetupUntitled() const { return m_document.SetupUntitled(); }
    QString gFileNamePath() const;
    QString gFileNameTitle() const;

    bool OfflineEditing = false;
    int ActiveChild = childNumber(ChildWindow::MainDisplay);
    QString SystemMessage;
    // New or Open replaced the working record; the timing window redisplays it and clears
    // the flag.
    bool SetupReplaced = false;
    int TransferRequest = 0;
    bool TimingDownloaded = false;
    // Edit > Verify Downloads and Verify Uploads: the menu's transfers read what they moved
    // back (see core::TransferOptions::verify).
    bool VerifyDownloads = true;
    bool VerifyUploads = true;

    QString gFileNameCaption;
    QString gUploadNOW;
    QString gFileExportPath;
    QString gProgramFilePath;

    void setOfflineEditing(bool on);
    void setSystemMessage(const QString& message);
    // The file part of the main window's caption: "[title]" or "[unnamed]".
    void setFileNameCaption(const QString& caption);
    // The PMT window's "Reset MAINT Alarm" buttons follow the poll's offset alarms.
    void setAlarmResetVisible(bool visible);
    bool alarmResetVisible() const { return m_alarmResetVisible; }
    // The background poll's alarm and warning flags as its last tick left them.
    using AlarmFlags = std::array<bool, core::AlarmPoll::AlarmCount>;
    void setAlarmFlags(const AlarmFlags& flags);
    const AlarmFlags& alarmFlags() const { return m_alarmFlags; }

signals:
    void offlineEditingChanged(bool on);
    void systemMessageChanged(const QString& message);
    void fileNameCaptionChanged(const QString& caption);
    void alarmResetVisibleChanged(bool visible);
    // CurrentSetup changed: windows showing it refresh.
    void workingSetupChanged(core::SetupChange change);
    // The program is going OFFLINE and the link is about to close: the last moment to
    // write to the board.
    void linkClosing();
    // The program has gone ONLINE or OFFLINE (the status bar shows it).
    void onlineModeChanged(bool online);
    // A long operation holds the windows' loops off the board (true), or has let them go.
    void windowsHeldChanged(bool held);
    // A flag of the background poll changed.
    void alarmFlagsChanged(const AlarmFlags& flags);

private:
    core::SetupDocument m_document;
    bool m_alarmResetVisible = false;
    AlarmFlags m_alarmFlags{};
};

}  // namespace varnox::shell
