#pragma once

#include <functional>

#include "ShellContext.h"

class QTimer;
class QWidget;

namespace varnox::shell {

// File > Download Program: going ONLINE when asked to, choosing the program file, checking
// its set, the last question, and the dump in its progress window with the background poll
// switched off.
class ProgramDownloadCommand {
public:
    // `pollTimer` is the main window's background poll; `goOnline` does what View > Online
    // Data does.
    ProgramDownloadCommand(ShellContext& context, QWidget* mainWindow, QTimer* pollTimer,
                           std::function<void()> goOnline);

    void SelectProgramFile();

private:
    bool onlineOrSwitched();
    bool confirmDownload(const QString& fileName);
    void runDump();

    ShellContext& m_context;
    QWidget* m_mainWindow;
    QTimer* m_pollTimer;
    std::function<void()> m_goOnline;
};

}  // namespace varnox::shell
