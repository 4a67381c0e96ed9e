// The Qt adapters of the link's boxes and file dialogs.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include "widgets/QtFileDialogs.h"
#include "widgets/QtPrompter.h"

using namespace varnox;

namespace {

// Holds what the box showed. It is filled inside the timer before the click closes the box, so the
// checks can run after ask() returns.
struct SeenBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QString title;
    QString text;
};

}  // namespace

class tst_QtAdapters : public QObject {
    Q_OBJECT

private slots:
    void prompterShowsExactlyTheBoxAskedFor_data();
    void prompterShowsExactlyTheBoxAskedFor();
    void filterTextBecomesQtNameFilters();
};

// Each row pairs a link icon and button set with the Qt icon and buttons the box must show, the
// standard button to click, and the link answer ask() must then return. All of them are carried as
// int.
void tst_QtAdapters::prompterShowsExactlyTheBoxAskedFor_data() {
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("expectedIcon");
    QTest::addColumn<int>("expectedButtons");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("answer");
    QTest::newRow("critical retry/cancel")
        << int(link::Icon::Critical) << int(link::Buttons::RetryCancel)
        << int(QMessageBox::Critical) << int(QMessageBox::Retry | QMessageBox::Cancel)
        << int(QMessageBox::Retry) << int(link::Answer::Retry);
    QTest::newRow("warning yes/no/cancel")
        << int(link::Icon::Warning) << int(link::Buttons::YesNoCancel) << int(QMessageBox::Warning)
        << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel) << int(QMessageBox::No)
        << int(link::Answer::No);
    QTest::newRow("information ok")
        << int(link::Icon::Information) << int(link::Buttons::Ok) << int(QMessageBox::Information)
        << int(QMessageBox::Ok) << int(QMessageBox::Ok) << int(link::Answer::Ok);
    QTest::newRow("question yes/no")
        << int(link::Icon::Question) << int(link::Buttons::YesNo) << int(QMessageBox::Question)
        << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::Yes)
        << int(link::Answer::Yes);
}

void tst_QtAdapters::prompterShowsExactlyTheBoxAskedFor() {
    QFETCH(int, icon);
    QFETCH(int, buttons);
    QFETCH(int, expectedIcon);
    QFETCH(int, expectedButtons);
    QFETCH(int, press);
    QFETCH(int, answer);
    widgets::QtPrompter prompter;
    SeenBox seen;
    // A zero-time single shot fires once the box's modal event loop is running. It finds the
    // active modal widget, records it into seen, then clicks the button given by press, which ends
    // ask().
    QTimer::singleShot(0, [&seen, press] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        seen = {box->icon(), box->standardButtons(), box->windowTitle(), box->text()};
        box->button(QMessageBox::StandardButton(press))->click();
    });
    // The text mixes a lone \r and a \r\n; the check below expects each to become a single \n,
    // while the title passes through unchanged.
    const link::Answer given =
        prompter.ask({"Cannot Communicate with Target Board.\rVerify RS-232 Cable\r\nCOMM Port.",
                      "WARNING - Communication Error!", link::Icon(icon), link::Buttons(buttons)});
    // For example, the "warning yes/no/cancel" row clicks No, so given must equal
    // link::Answer::No.
    QCOMPARE(int(given), answer);
    QCOMPARE(int(seen.icon), expectedIcon);
    QCOMPARE(int(seen.buttons), expectedButtons);
    QCOMPARE(seen.title, QString("WARNING - Communication Error!"));
    QCOMPARE(seen.text,
             QString("Cannot Communicate with Target Board.\nVerify RS-232 Cable\nCOMM Port."));
}

// Filter text is name|patterns pairs, each ending in |. A name already holding its patterns in
// parentheses is kept as written; a bare name gets " (patterns)" appended. Semicolons between
// patterns become spaces, even inside existing parentheses, and empty text yields no filters.
void tst_QtAdapters::filterTextBecomesQtNameFilters() {
    QCOMPARE(widgets::qtNameFilters("Setup Files(*.sdt)|*.sdt|"),
             QStringList{"Setup Files(*.sdt)"});
    QCOMPARE(widgets::qtNameFilters("Program Files (*.tvr)|*.tvr|All Files|*.*|"),
             (QStringList{"Program Files (*.tvr)", "All Files (*.*)"}));
    QCOMPARE(widgets::qtNameFilters("Text|*.txt;*.csv|"), QStringList{"Text (*.txt *.csv)"});
    QCOMPARE(widgets::qtNameFilters("Text (*.txt;*.csv)|*.txt;*.csv|"),
             QStringList{"Text (*.txt *.csv)"});
    QCOMPARE(widgets::qtNameFilters(""), QStringList{});
}

QTEST_MAIN(tst_QtAdapters)
#include "tst_qtadapters.moc"
