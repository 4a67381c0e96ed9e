#include "HelpViewer.h"

namespace varnox::shell {

HelpViewer::HelpViewer(std::filesystem::path helpFile, QWidget* parent)
    : QDialog(parent), m_helpFile(std::move(helpFile)) {}
void HelpViewer::showContents() {}
std::filesystem::path helpFilePath(const std::filesystem::path& programFolder) {
    return programFolder / "Help" / "VARNOX.html";
}

}  // namespace varnox::shell
