#pragma once

#include <optional>
#include <string>

namespace varnox::widgets {

// An Open or Save dialog as the program asks for it. The filter is in the form
// description + "|" + pattern + "|" (for example "Setup Files(*.sdt)|*.sdt|").
struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    std::string title;
    std::string filter;
    int filterIndex = 1;
    // A path, a folder, or a folder with a wildcard name ("<folder>/*.sdt").
    std::string initialName;
    bool fileMustExist = false;
    bool overwritePrompt = false;
    bool hideReadOnly = true;
};

struct FileDialogResult {
    std::string path;   // the full path chosen
    std::string title;  // the file's name without its folder
};

// Every file dialog goes through this, so tests can answer them.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Nothing when the user cancels.
    virtual std::optional<FileDialogResult> show(const FileDialogRequest& request) = 0;
};

}  // namespace varnox::widgets
