#pragma once

#include <QObject>
#include <QString>

#include "core/SetupRecord.h"

namespace varnox::shell {

// Child window numbers.
enum ChildNumber : int {
    MainDisplayChild = 0,
    TimingChild = 1,
    DF1Child = 2,
    ShiftDataChild = 3,
    IOStatesChild = 4,
    PMTChild = 5,
    // Not a child: the modal target board window, built by the same factory.
    TargetBoardWindowNumber = 6,
};

// What the whole program shares: the set-up record's four copies, the mode flags, the
// system message and the main window's public paths. Owned by the main window; windows
// get a reference. Setters that others must react to emit a signal.
class ProgramState : public QObject {
    Q_OBJECT

public:
    core::SetupRecord CurrentSetup;
    core::SetupRecord SavedSetup;
    core::SetupRecord DefaultSetup;
    core::SetupRecord OpenedSetup;

    bool OfflineEditing = false;
    int ActiveChild = MainDisplayChild;
    QString SystemMessage;
    bool SetupUntitled = true;
    bool SetupReplaced = false;
    int TransferRequest = 0;
    bool TimingDownloaded = false;

    QString gFileNamePath;
    QString gFileNameTitle;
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
    // Announces that New or Open replaced the working record (SetupReplaced is then set);
    // the record counts as changed too.
    void announceSetupReplaced();
    // Announces any change of CurrentSetup: an edit, a replaced record, an upload.
    void announceWorkingSetupChanged();

signals:
    void offlineEditingChanged(bool on);
    void systemMessageChanged(const QString& message);
    void fileNameCaptionChanged(const QString& caption);
    void alarmResetVisibleChanged(bool visible);
    void setupReplaced();
    // CurrentSetup changed: windows showing it refresh.
    void workingSetupChanged();
    // The program is going OFFLINE and the link is about to close: the last moment to
    // write to the board.
    void linkClosing();

private:
    bool m_alarmResetVisible = false;
};

}  // namespace varnox::shell
