/*
 * Asks for a Tavrin program file and makes the chosen one the program file in the program state.
 * chooseTargetBoardProgram then loads that file into the program transfer and refuses it when the
 * transfer finds it invalid. gProgramFilePath already holds the new path even when nothing is
 * returned.
 */
#include "TargetBoardCommand.h"

namespace varnox::shell {

std::optional<std::string> askProgramFile(ShellContext& context) {
    widgets::FileDialogRequest request;
    request.kind = widgets::FileDialogRequest::Kind::Open;
    request.filter = "Tavrin Files(*.tvr)|*.tvr|";
    request.filterIndex = 1;
    request.initialName = context.state.gProgramFilePath.toStdString();
    request.fileMustExist = true;
    request.hideReadOnly = true;
    const auto chosen = context.dialogs.show(request);
    if (!chosen) return std::nullopt;
    context.state.gProgramFilePath = QString::fromStdString(chosen->path);
    return chosen->path;
}

std::optional<QString> chooseTargetBoardProgram(ShellContext& context) {
    const auto chosen = askProgramFile(context);
    // A cancelled dialog gives back the path chosen before, unchanged.
    if (!chosen) return context.state.gProgramFilePath;
    context.programs.DownloadFile(*chosen);
    if (!context.programs.ValidProgram()) return std::nullopt;
    return context.state.gProgramFilePath;
}

}  // namespace varnox::shell
