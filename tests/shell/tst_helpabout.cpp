// The help viewer, the shipped help pages and the about box.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QtTest>
#include <filesystem>

#include "core/Places.h"
#include "shell/HelpViewer.h"
#include "shell/frmAbout.h"
#include "tests/support/TempFolder.h"

using varnox::shell::frmAbout;
using varnox::shell::helpFilePath;
using varnox::shell::HelpViewer;
using varnox::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

// Shipped help is read from the source tree's data folder, whose root the VARNOX_SOURCE_DIR macro
// gives.
const fs::path shippedData = fs::path(VARNOX_SOURCE_DIR) / "data";
const fs::path shippedHelp = shippedData / "Help";

QString qtPath(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// Reads a file as UTF-8; one that cannot be opened gives an empty string, which holds no anchors
// or links.
QString readText(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(in.readAll());
}

// Matches name="x" or id="x" with any spacing around the equals sign; the name is escaped so
// characters such as dots are literal, e.g. "top" finds <a name="top">.
bool hasAnchor(const QString& html, const QString& name) {
    const QRegularExpression target("\\b(?:name|id)\\s*=\\s*\"" + QRegularExpression::escape(name) +
                                    "\"");
    return target.match(html).hasMatch();
}

// Every local link and image of every page of `folder` that leads nowhere, as "page: link".
QStringList brokenLinks(const QDir& folder) {
    static const QRegularExpression link("\\b(?:href|src)\\s*=\\s*\"([^\"]*)\"");
    QStringList broken;
    for (const QString& page : folder.entryList({"*.html"}, QDir::Files)) {
        const QString html = readText(folder.filePath(page));
        // Only double-quoted href and src values are matched by the pattern above.
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            const QUrl url(target);
            if (!url.scheme().isEmpty()) continue;  // a web address, not part of the help
            // A bare fragment such as #top has an empty path and refers back to the same page; any
            // other path is taken relative to the folder.
            const QString file =
                url.path().isEmpty() ? folder.filePath(page) : folder.filePath(url.path());
            // A link counts as found only if the file exists and, when it has a fragment, that
            // file holds the anchor; a.html#nowhere has the file but not the anchor.
            const bool found = QFileInfo(file).isFile() &&
                               (!url.hasFragment() || hasAnchor(readText(file), url.fragment()));
            if (!found) broken << page + ": " + target;
        }
    }
    return broken;
}

// Copies the shipped Help folder's contents recursively into the target, overwriting files already
// there.
void copyHelp(const fs::path& to) {
    fs::create_directories(to);
    fs::copy(shippedHelp, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

QTextBrowser* browserOf(HelpViewer& viewer) {
    return viewer.findChild<QTextBrowser*>("txtHelp");
}

QPushButton* button(QWidget& window, const char* name) {
    return window.findChild<QPushButton*>(name);
}

// Where on the page the link to `href` is drawn, in the browser's viewport.
QPoint linkPosition(QTextBrowser* browser, const QString& href) {
    // Finds the first fragment whose anchor target equals href exactly, puts the cursor one
    // character into it and scrolls it into view; the point two pixels left of the cursor's centre
    // lands on the first character, and {-1,-1} means no such link.
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != href) continue;
            QTextCursor cursor(browser->document());
            cursor.setPosition(fragment.position() + 1);
            browser->setTextCursor(cursor);
            browser->ensureCursorVisible();
            return browser->cursorRect(cursor).center() - QPoint(2, 0);
        }
    }
    return {-1, -1};
}

// Keeps only the file name of a local-file URL, so checks do not depend on the folder path.
QString fileOf(const QUrl& source) {
    return QFileInfo(source.toLocalFile()).fileName();
}

}  // namespace

class tst_helpabout : public QObject {
    Q_OBJECT

private slots:
    void viewerShowsContentsPage_data();
    void viewerShowsContentsPage();
    void viewerFollowsLinksBackForwardAndContents();
    void missingHelpFileIsExplainedUntilItAppears();
    void everyHelpLinkLeadsSomewhere();
    void linkCheckFindsBrokenLinks();

    void aboutShowsTitleVersionAndSupport();
    void systemInfoButtonFollowsTheToolsFound_data();
    void systemInfoButtonFollowsTheToolsFound();
    void systemInfoStartsTheTool();
    void toolThatCannotStartDisablesTheButton();
    void okClosesTheAboutBox();
};

// An empty name uses the shipped data folder as it is; the other rows copy the help into a
// differently cased folder name, which Places must still resolve.
void tst_helpabout::viewerShowsContentsPage_data() {
    QTest::addColumn<QString>("helpFolderName");
    QTest::newRow("shipped Help folder") << QString();
    QTest::newRow("help folder in lower case") << QString("help");
    QTest::newRow("HELP folder in upper case") << QString("HELP");
}

void tst_helpabout::viewerShowsContentsPage() {
    QFETCH(QString, helpFolderName);
    TempFolder folder;
    fs::path programFolder = shippedData;
    if (!helpFolderName.isEmpty()) {
        programFolder = folder.path();
        copyHelp(programFolder / helpFolderName.toStdString());
    }

    // helpFilePath derives the contents page's path from the help folder that Places resolves.
    HelpViewer viewer(helpFilePath(varnox::core::Places::portable(programFolder).helpFolder()));
    viewer.showContents();

    QVERIFY(viewer.isVisible());
    QTextBrowser* browser = browserOf(viewer);
    QCOMPARE(browser->documentTitle(), QString("VARNOX Help"));
    QVERIFY2(browser->toPlainText().contains("Contents"), "the contents page is not shown");
    QCOMPARE(fileOf(browser->source()), QString("VARNOX.html"));
    // Back is disabled on the first page because there is no history yet.
    QVERIFY(!button(viewer, "cmdBack")->isEnabled());
}

void tst_helpabout::viewerFollowsLinksBackForwardAndContents() {
    HelpViewer viewer(helpFilePath(shippedData / "Help"));
    viewer.showContents();
    // Link positions depend on the laid-out page, so the test waits for the window to be exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QTextBrowser* browser = browserOf(viewer);

    const QPoint link = linkPosition(browser, "modes.html");
    QVERIFY2(link.x() >= 0, "the contents page has no link to the modes page");
    // Clicks the link in the viewport as a user would, instead of setting the source directly.
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, link);
    QTRY_COMPARE(fileOf(browser->source()), QString("modes.html"));
    QVERIFY(browser->toPlainText().contains("Enable Offline Editing"));

    QPushButton* back = button(viewer, "cmdBack");
    QPushButton* forward = button(viewer, "cmdForward");
    QVERIFY(back->isEnabled());
    QVERIFY(!forward->isEnabled());
    back->click();
    QCOMPARE(fileOf(browser->source()), QString("VARNOX.html"));
    QVERIFY(forward->isEnabled());
    forward->click();
    QCOMPARE(fileOf(browser->source()), QString("modes.html"));

    button(viewer, "cmdContents")->click();
    QCOMPARE(fileOf(browser->source()), QString("VARNOX.html"));
    QCOMPARE(browser->documentTitle(), QString("VARNOX Help"));
}

void tst_helpabout::missingHelpFileIsExplainedUntilItAppears() {
    TempFolder folder;
    const fs::path helpFile = helpFilePath(folder.path() / "Help");
    HelpViewer viewer(helpFile);
    QTextBrowser* browser = browserOf(viewer);
    const auto showsNote = [&] {
        const QString text = browser->toPlainText();
        return text.contains("help file was not found") && text.contains(qtPath(helpFile));
    };

    viewer.showContents();
    QVERIFY(viewer.isVisible());
    // Before any help exists, the note must name the missing file's full path.
    QVERIFY2(showsNote(), qPrintable(browser->toPlainText()));
    QVERIFY(!button(viewer, "cmdBack")->isEnabled());

    // Copied into place while the viewer is open: Contents finds it.
    copyHelp(folder.path() / "Help");
    button(viewer, "cmdContents")->click();
    QCOMPARE(browser->documentTitle(), QString("VARNOX Help"));

    // Gone again, then back: the note must not stay in place of the contents page.
    fs::remove_all(folder.path() / "Help");
    viewer.showContents();
    QVERIFY(showsNote());
    copyHelp(folder.path() / "Help");
    viewer.showContents();
    QCOMPARE(browser->documentTitle(), QString("VARNOX Help"));
    // Once the help is back, the note is gone.
    QVERIFY(!showsNote());
}

void tst_helpabout::everyHelpLinkLeadsSomewhere() {
    const QDir folder(qtPath(shippedHelp));
    // VARNOX.html is the contents page the viewer opens first.
    QVERIFY(folder.exists("VARNOX.html"));
    QVERIFY2(folder.entryList({"*.html"}).size() > 1, "the contents page links to no pages");
    const QStringList broken = brokenLinks(folder);
    QVERIFY2(broken.isEmpty(), qPrintable("broken help links: " + broken.join(", ")));
}

void tst_helpabout::linkCheckFindsBrokenLinks() {
    TempFolder folder;
    // Of six links and one image, a.html, a.html#there, #top and the web address resolve;
    // missing.html, a.html#nowhere and gone.png are expected broken, in page order.
    folder.write("VARNOX.html",
                 "<a name=\"top\"></a><a href=\"a.html\">a</a> <a href=\"a.html#there\">b</a> "
                 "<a href=\"#top\">c</a> <a href=\"https://example.com/x\">d</a> "
                 "<a href=\"missing.html\">e</a> <a href=\"a.html#nowhere\">f</a> "
                 "<img src=\"gone.png\">");
    folder.write("a.html", "<h2 id=\"there\">There</h2>");

    QCOMPARE(brokenLinks(QDir(qtPath(folder.path()))),
             QStringList({"VARNOX.html: missing.html", "VARNOX.html: a.html#nowhere",
                          "VARNOX.html: gone.png"}));
}

void tst_helpabout::aboutShowsTitleVersionAndSupport() {
    // An empty tool list is passed; this test does not look at the System Info button's state.
    frmAbout about(QStringList{}, nullptr);
    about.show();

    QCOMPARE(about.windowTitle(), QString("About VARNOX"));
    QCOMPARE(about.findChild<QLabel*>("lblTitle")->text(), QString("VARNOX"));
    QCOMPARE(about.findChild<QLabel*>("lblVersion")->text(), QString("Version 1.2.4"));
    QVERIFY(about.findChild<QLabel*>("lblSupport")->text().contains("service department"));
    QCOMPARE(button(about, "cmdOK")->text(), QString("OK"));
    QCOMPARE(button(about, "cmdSysInfo")->text(), QString("&System Info..."));

    // Centred before it is shown, when the window frame is not known yet.
    const QRect screen = about.screen()->geometry();
    // The allowed offset is the frame's extra size, because the box was centred before its frame
    // was known.
    const QPoint offCentre = about.frameGeometry().center() - screen.center();
    const QSize frame = about.frameGeometry().size() - about.geometry().size();
    QVERIFY2(qAbs(offCentre.x()) <= frame.width() && qAbs(offCentre.y()) <= frame.height(),
             "the about box is not centred on the screen");
}

void tst_helpabout::systemInfoButtonFollowsTheToolsFound_data() {
    // "@tool" stands for an executable in a temporary folder, "@plain" for a file that
    // cannot be run.
    QTest::addColumn<QStringList>("candidates");
    // Each row gives the candidate tools in order and whether the button should end up enabled.
    QTest::addColumn<bool>("enabled");
    QTest::newRow("tool present") << QStringList{"@tool"} << true;
    QTest::newRow("first missing, second present")
        << QStringList{"varnox-no-such-tool", "@tool"} << true;
    QTest::newRow("none installed") << QStringList{"varnox-no-such-tool"} << false;
    QTest::newRow("file that cannot be run") << QStringList{"@plain"} << false;
    QTest::newRow("empty list") << QStringList{} << false;
}

void tst_helpabout::systemInfoButtonFollowsTheToolsFound() {
    QFETCH(QStringList, candidates);
    QFETCH(bool, enabled);
    TempFolder folder;
    // Both files have the same content, but only sysinfo gets the owner execute bit, so the button
    // depends on the file being runnable, not just existing.
    const fs::path tool = folder.write("sysinfo", "#!/bin/sh\n");
    fs::permissions(tool, fs::perms::owner_exec, fs::perm_options::add);
    const fs::path plain = folder.write("notes", "#!/bin/sh\n");
    // The placeholders are replaced by the real paths in the temporary folder.
    candidates.replaceInStrings("@tool", qtPath(tool));
    candidates.replaceInStrings("@plain", qtPath(plain));

    frmAbout about(candidates, nullptr);
    QPushButton* systemInfo = button(about, "cmdSysInfo");

    QCOMPARE(systemInfo->isEnabled(), enabled);
    // When enabled, the tooltip names the tool found.
    if (enabled)
        QVERIFY(systemInfo->toolTip().contains("sysinfo"));
    else
        QCOMPARE(systemInfo->toolTip(),
                 QString("No system information tool was found on this computer."));
}

void tst_helpabout::systemInfoStartsTheTool() {
    TempFolder folder;
    const fs::path started = folder.path() / "started";
    // The script creates the started file, so that file's existence shows the tool ran.
    const fs::path tool = folder.write("sysinfo", "#!/bin/sh\ntouch '" + started.string() + "'\n");
    fs::permissions(tool, fs::perms::owner_exec, fs::perm_options::add);

    frmAbout about(QStringList{qtPath(tool)}, nullptr);
    about.show();
    button(about, "cmdSysInfo")->click();

    // The tool runs as its own process, so QTRY waits for the file; the about box stays open
    // afterwards.
    QTRY_VERIFY2(fs::exists(started), "clicking System Info did not start the tool");
    QVERIFY(about.isVisible());
}

void tst_helpabout::toolThatCannotStartDisablesTheButton() {
    TempFolder folder;
    const fs::path tool = folder.write("sysinfo", "#!/bin/sh\n");
    fs::permissions(tool, fs::perms::owner_exec, fs::perm_options::add);
    frmAbout about(QStringList{qtPath(tool)}, nullptr);
    // The tool exists when the box is built, then is removed so starting it on click fails.
    fs::remove(tool);

    QPushButton* systemInfo = button(about, "cmdSysInfo");
    systemInfo->click();

    // A failed start disables the button and explains why in the tooltip.
    QVERIFY(!systemInfo->isEnabled());
    QVERIFY(systemInfo->toolTip().contains("could not be started"));
}

void tst_helpabout::okClosesTheAboutBox() {
    // As the main window shows it: non-modal, deleted when closed.
    QPointer<frmAbout> about = new frmAbout(QStringList{}, nullptr);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
    QVERIFY(!about->isModal());

    button(*about, "cmdOK")->click();
    QTRY_VERIFY2(about.isNull(), "OK did not close the about box");
}

QTEST_MAIN(tst_helpabout)
#include "tst_helpabout.moc"
