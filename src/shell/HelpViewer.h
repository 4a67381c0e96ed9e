#pragma once

#include <QDialog>
#include <filesystem>

class QPushButton;
class QTextBrowser;

namespace varnox::shell {

// The program's own help viewer: shows the contents page of the help file shipped in the
// program folder's Help folder, with its links followed inside the viewer.
class HelpViewer : public QDialog {
    Q_OBJECT

public:
    explicit HelpViewer(std::filesystem::path helpFile, QWidget* parent = nullptr);

    // Opens (or raises) the viewer at the contents page; tells the user when the help file
    // is missing.
    void showContents();

private:
    void goToContents();
    void showMissingFile();
    void updateTitle();

    std::filesystem::path m_helpFile;
    QTextBrowser* m_browser = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_forward = nullptr;
    QPushButton* m_contents = nullptr;
};

// <help folder>/VARNOX.html, whatever the case of its name.
std::filesystem::path helpFilePath(const std::filesystem::path& helpFolder);

}  // namespace varnox::shell
