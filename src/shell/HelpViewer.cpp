/*
 * Builds a non-modal help window around a text browser. Contents loads the help file from disk,
 * Back and Forward step through the browser's history, and the window title follows the shown
 * page's title. The file is looked for again on each Contents. When the file cannot be read, an
 * explanatory page naming its path is shown instead.
 */
#include "HelpViewer.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "link/ProgramFolder.h"
#include "widgets/WindowPlacement.h"

namespace varnox::shell {
namespace {

// This title is shown while the page has no title of its own or the file is missing.
const QString viewerTitle = QStringLiteral("VARNOX Help");

QPushButton* navigationButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Enter belongs to the page (it follows the selected link), not to a button.
    button->setAutoDefault(false);
    return button;
}

// fromStdString reads the narrow path text as UTF-8.
QString pathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

}  // namespace

HelpViewer::HelpViewer(std::filesystem::path helpFile, QWidget* parent)
    : QDialog(parent), m_helpFile(std::move(helpFile)) {
    setObjectName("HelpViewer");
    // Qt::Window makes the dialog a top-level window with its own minimise and maximise buttons,
    // even though it has a parent.
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setWindowTitle(viewerTitle);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName("txtHelp");
    // Links that leave the help open in the system's browser, while links between help pages stay
    // in the viewer.
    m_browser->setOpenExternalLinks(true);
    m_back = navigationButton("cmdBack", "&Back", this);
    m_forward = navigationButton("cmdForward", "&Forward", this);
    m_contents = navigationButton("cmdContents", "&Contents", this);
    // Both start disabled because the history is empty; the availability connections below keep
    // them in step afterwards.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_contents);
    buttons->addWidget(m_back);
    buttons->addWidget(m_forward);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);
    widgets::FitToScreen(this, {760, 560});

    connect(m_back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_contents, &QPushButton::clicked, this, &HelpViewer::goToContents);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpViewer::updateTitle);
}

void HelpViewer::showContents() {
    goToContents();
    show();
    raise();
    activateWindow();
}

void HelpViewer::goToContents() {
    // Checked every time: the help may be copied into place while the viewer is open.
    const QFileInfo file(pathText(m_helpFile));
    // A missing path, a folder or an unreadable file all lead to the explanatory page rather than
    // to an empty browser.
    if (!file.isFile() || !file.isReadable()) {
        showMissingFile();
        return;
    }
    // Loading by a file URL lets relative links inside the help resolve against its folder.
    m_browser->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
}

void HelpViewer::showMissingFile() {
    // The path is escaped because it goes into HTML, where an & or < in a folder name would
    // otherwise be read as markup.
    const QString path = pathText(m_helpFile).toHtmlEscaped();
    m_browser->setHtml(
        "<h2>Help Not Available</h2>"
        "<p>The help file was not found at:</p>"
        "<p><b>" +
        path +
        "</b></p>"
        "<p>The help is kept in the Help folder beside the VARNOX program. Copy the Help "
        "folder of your VARNOX installation there, then choose Contents or Help Topics "
        "again.</p>");
    // The history is cleared so that Back and Forward lead to no pages of a file that may be gone.
    m_browser->clearHistory();
    // This resets any title that an earlier help page had set.
    setWindowTitle(viewerTitle);
}

void HelpViewer::updateTitle() {
    const QString page = m_browser->documentTitle();
    // A page without a title of its own keeps the viewer's name in the title bar.
    setWindowTitle(page.isEmpty() ? viewerTitle : page);
}

std::filesystem::path helpFilePath(const std::filesystem::path& helpFolder) {
    return link::childNoCase(helpFolder, "VARNOX.html");
}

}  // namespace varnox::shell
