#include "TargetBoardCommand.h"

namespace varnox::shell {

std::optional<QString> chooseTargetBoardProgram(ShellContext& context) {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.filter = "Tavrin Files(*.tvr)|*.tvr|";
    request.filterIndex = 1;
    request.initialName = context.state.gProgramFilePath.toStdString();
    request.fileMustExist = true;
    request.hideReadOnly = true;
    const auto chosen = context.dialogs.show(request);
    if (!chosen) return context.state.gProgramFilePath;
    context.state.gProgramFilePath = QString::fromStdString(chosen->path);
    context.link.DownloadFile(chosen->path);
    if (!context.link.ValidProgram()) return std::nullopt;
    return context.state.gProgramFilePath;
}

}  // namespace varnox::shell
