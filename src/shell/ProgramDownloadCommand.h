#pragma once

#include "ShellContext.h"

class QWidget;

namespace varnox::shell {

// File > Download Program: going ONLINE when asked to, choosing the program file, checking
// its set, the last question, and the dump in its progress window with the background poll
// held off the board.
class ProgramDownloadCommand {
public:
    ProgramDownloadCommand(ShellContext& context, QWidget* mainWindow);

    void SelectProgramFile();

private:
    bool onlineOrSwitched();
    bool confirmDownload(const QString& fileName);
    void runDump();

    ShellContext& m_context;
    QWidget* m_mainWindow;
};

}  // namespace varnox::shell
