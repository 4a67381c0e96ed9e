// The entry box every live window edits its values with.
#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include "../support/ScriptedPrompter.h"
#include "widgets/EntryBox.h"
#include "widgets/UpDownArrows.h"

using namespace varnox;
using widgets::EntryBox;
using widgets::EntryForm;

namespace {

// A window with three entries in tab order, a plain button after them and a focus sink;
// every commit is recorded.
struct EntryHost {
    testing::ScriptedPrompter prompter;
    QWidget window;
    std::vector<EntryBox*> entries;
    std::vector<widgets::UpDownArrows*> arrows;
    QPushButton* other = nullptr;
    QPushButton* sink = nullptr;
    std::vector<std::pair<int, long long>> commits;

    explicit EntryHost(std::vector<EntryBox::Settings> settings) {
        auto* layout = new QVBoxLayout(&window);
        for (std::size_t i = 0; i < settings.size(); ++i) {
            auto* entry = new EntryBox(settings[i], prompter);
            entry->setObjectName(QString("txtSetup(%1)").arg(i));
            auto* updown = new widgets::UpDownArrows;
            entry->setArrows(updown);
            entry->setCommit([this, i](long long value) { commits.emplace_back(int(i), value); });
            layout->addWidget(entry);
            layout->addWidget(updown);
            entries.push_back(entry);
            arrows.push_back(updown);
        }
        other = new QPushButton("other");
        sink = new QPushButton("-");
        sink->setProperty(widgets::focusSinkProperty, true);
        layout->addWidget(other);
        layout->addWidget(sink);
        for (EntryBox* entry : entries) entry->setFocusSink(sink);
        window.show();
        QApplication::setActiveWindow(&window);
        // As the live windows do on activation, the focus starts in the sink.
        sink->setFocus();
    }

    EntryBox* entry(int i) { return entries[std::size_t(i)]; }

    void typeInto(int i, const QString& text) {
        entry(i)->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(entry(i), text);
    }
};

EntryBox::Settings plain(int minimum, int maximum, bool readOnly = false) {
    return {EntryForm::Plain, minimum, maximum, "Set-up", readOnly};
}

// Whether the drawn widget shows distinctly blue pixels (a locked entry's text).
bool drawsBlue(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > 150 && c.red() < 100 && c.green() < 100) return true;
        }
    }
    return false;
}

link::Message rangeBox(const std::string& low, const std::string& high,
                       const std::string& title = "Set-up") {
    return {"Only a Number Between " + low + " and " + high + " can be Entered", title,
            link::Icon::Information, link::Buttons::Ok};
}

}  // namespace

class tst_EntryBox : public QObject {
    Q_OBJECT

private slots:
    void focusSelectsAllAndMarksTheEdit();
    void enterMovesOnAndCommits();
    void escapeRestoresThenSecondEscapeLeavesForTheSink();
    void outOfRangeOrNonNumericIsRefusedAndTheFocusStays_data();
    void outOfRangeOrNonNumericIsRefusedAndTheFocusStays();
    void readOnlyEntryIsNeverEditedOrChecked();
    void arrowsStepByOneWithinTheRangeAndCommit();
    void offsetAndGainFormsShowAndReadTheirValues_data();
    void offsetAndGainFormsShowAndReadTheirValues();
    void losingTheFocusToAnotherWindowChecksNothing();
    void lockedEntryIsGreyedWithItsDisabledWindow();
    void editInProgressIsCommittedOnRequestAsLeavingWould();
    void typingAfterACommandCommittedTheEditIsANewEdit();
    void clickInsideAnEntryUnderEditKeepsTheValueToGoBackTo();
    void aValueReadAgainComesBackOverAnyOtherText();
};

void tst_EntryBox::focusSelectsAllAndMarksTheEdit() {
    EntryHost host({plain(0, 255), plain(0, 255)});
    host.entry(0)->showValue(75);
    host.entry(0)->setFocus(Qt::MouseFocusReason);
    QVERIFY(host.entry(0)->isEditing());
    QCOMPARE(host.entry(0)->selectedText(), QString("75"));
    // The refresh leaves an entry being edited alone.
    host.entry(0)->showValue(80);
    QCOMPARE(host.entry(0)->text(), QString("75"));
    host.entry(1)->showValue(9);
    QCOMPARE(host.entry(1)->text(), QString("9"));
}

void tst_EntryBox::enterMovesOnAndCommits() {
    EntryHost host({plain(0, 255), plain(0, 255)});
    host.typeInto(0, "90");
    QTest::keyClick(host.entry(0), Qt::Key_Return);
    QVERIFY(host.entry(1)->hasFocus());
    QCOMPARE(host.commits, (std::vector<std::pair<int, long long>>{{0, 90}}));
    QVERIFY(!host.entry(0)->isEditing());
    QCOMPARE(host.entry(0)->value(), 90);
    // Typed values round to the nearest whole number, halves to even.
    host.typeInto(1, "12.5");
    QTest::keyClick(host.entry(1), Qt::Key_Enter);
    QCOMPARE(host.commits.back(), (std::pair<int, long long>{1, 12}));
    QVERIFY(host.prompter.shown().empty());
}

void tst_EntryBox::escapeRestoresThenSecondEscapeLeavesForTheSink() {
    EntryHost host({plain(0, 255), plain(0, 255)});
    host.entry(0)->showValue(75);
    host.typeInto(0, "12");
    QTest::keyClick(host.entry(0), Qt::Key_Escape);
    QCOMPARE(host.entry(0)->text(), QString("75"));
    QCOMPARE(host.entry(0)->selectedText(), QString("75"));
    QVERIFY(host.entry(0)->hasFocus());
    QVERIFY(host.entry(0)->isEditing());

    QTest::keyClick(host.entry(0), Qt::Key_Escape);
    QVERIFY(host.sink->hasFocus());
    QVERIFY(!host.entry(0)->isEditing());
    QVERIFY(host.commits.empty());
    QVERIFY(host.prompter.shown().empty());
    host.entry(0)->showValue(76);  // the refresh takes over again
    QCOMPARE(host.entry(0)->text(), QString("76"));

    // A key between two Escapes starts the count again.
    host.typeInto(0, "3");
    QTest::keyClick(host.entry(0), Qt::Key_Escape);
    QTest::keyClick(host.entry(0), Qt::Key_4);
    QTest::keyClick(host.entry(0), Qt::Key_Escape);
    QVERIFY(host.entry(0)->hasFocus());
}

void tst_EntryBox::outOfRangeOrNonNumericIsRefusedAndTheFocusStays_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("above") << "256";
    QTest::newRow("below") << "-1";
    QTest::newRow("words") << "abc";
    QTest::newRow("empty") << "";
}

void tst_EntryBox::outOfRangeOrNonNumericIsRefusedAndTheFocusStays() {
    QFETCH(QString, typed);
    EntryHost host({plain(0, 255), plain(0, 255)});
    host.entry(0)->showValue(75);
    host.entry(1)->showValue(5);
    host.prompter.answer(link::Answer::Ok);
    host.typeInto(0, typed.isEmpty() ? "x" : typed);
    if (typed.isEmpty()) QTest::keyClick(host.entry(0), Qt::Key_Backspace);

    QTest::keyClick(host.entry(0), Qt::Key_Tab);

    QCOMPARE(host.prompter.messages(), std::vector<link::Message>{rangeBox("0", "255")});
    QVERIFY(host.entry(0)->hasFocus());
    QCOMPARE(host.entry(0)->text(), QString("75"));
    QCOMPARE(host.entry(0)->selectedText(), QString("75"));
    // Neither the refused entry nor the one the focus passed through commits anything.
    QVERIFY(host.commits.empty());
    QVERIFY(host.prompter.unexpected().empty());
}

void tst_EntryBox::readOnlyEntryIsNeverEditedOrChecked() {
    EntryHost host({plain(0, 0, true), plain(0, 255)});
    QVERIFY(!host.arrows[0]->isVisible());
    host.entry(0)->showValue(42);
    QTest::mouseClick(host.entry(0), Qt::LeftButton);
    QVERIFY(!host.entry(0)->isEditing());
    host.entry(0)->showValue(43);
    QCOMPARE(host.entry(0)->text(), QString("43"));
    // Escape has no earlier value to bring back.
    QTest::keyClick(host.entry(0), Qt::Key_Escape);
    QCOMPARE(host.entry(0)->text(), QString("43"));
    host.entry(1)->setFocus(Qt::MouseFocusReason);
    QVERIFY(host.commits.empty());
    QVERIFY(host.prompter.shown().empty());
}

void tst_EntryBox::arrowsStepByOneWithinTheRangeAndCommit() {
    EntryHost host({plain(0, 20)});
    host.entry(0)->showValue(19);
    host.arrows[0]->stepUp();
    QCOMPARE(host.entry(0)->text(), QString("20"));
    QVERIFY(host.sink->hasFocus());
    // At the top of the range a press changes and commits nothing.
    host.arrows[0]->stepUp();
    QCOMPARE(host.entry(0)->text(), QString("20"));
    host.arrows[0]->stepDown();
    QCOMPARE(host.commits, (std::vector<std::pair<int, long long>>{{0, 20}, {0, 19}}));
    host.entry(0)->showValue(0);
    host.arrows[0]->stepDown();
    QCOMPARE(host.commits.size(), std::size_t{2});
    // A number typed but not yet entered is where the arrows start from.
    host.typeInto(0, "5");
    host.arrows[0]->stepUp();
    QCOMPARE(host.commits.back().second, 6);
    QVERIFY(!host.entry(0)->isEditing());
}

void tst_EntryBox::offsetAndGainFormsShowAndReadTheirValues_data() {
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qlonglong>("committed");  // -1000: refused
    QTest::addColumn<QString>("shown");
    const int offset = int(EntryForm::SignedOffset);
    const int gain = int(EntryForm::GainVolts);
    QTest::newRow("offset minus") << offset << "-12" << qlonglong(-12) << "-12";
    QTest::newRow("offset plus sign") << offset << "+5" << qlonglong(5) << "+5";
    QTest::newRow("offset bare") << offset << "250" << qlonglong(250) << "+250";
    QTest::newRow("offset too low") << offset << "-251" << qlonglong(-1000) << "";
    QTest::newRow("gain 1100 V") << gain << "1100" << qlonglong(234) << "1101";
    QTest::newRow("gain 1200 V") << gain << "1200" << qlonglong(255) << "1200";
    QTest::newRow("gain 400 V") << gain << "400" << qlonglong(-1000) << "";
}

void tst_EntryBox::offsetAndGainFormsShowAndReadTheirValues() {
    QFETCH(int, form);
    QFETCH(QString, typed);
    QFETCH(qlonglong, committed);
    QFETCH(QString, shown);
    const bool isGain = EntryForm(form) == EntryForm::GainVolts;
    EntryHost host({{EntryForm(form), isGain ? 106 : -250, isGain ? 255 : 250, "Set-up", false},
                    plain(0, 255)});
    if (committed == -1000) host.prompter.answer(link::Answer::Ok);
    host.typeInto(0, typed);
    QTest::keyClick(host.entry(0), Qt::Key_Return);
    if (committed == -1000) {
        QCOMPARE(
            host.prompter.messages(),
            std::vector<link::Message>{isGain ? rangeBox("106", "255") : rangeBox("-250", "250")});
        QVERIFY(host.commits.empty());
        return;
    }
    QCOMPARE(host.commits, (std::vector<std::pair<int, long long>>{{0, committed}}));
    QCOMPARE(host.entry(0)->text(), shown);
}

void tst_EntryBox::losingTheFocusToAnotherWindowChecksNothing() {
    EntryHost host({plain(0, 255)});
    host.entry(0)->showValue(75);
    host.typeInto(0, "abc");
    QWidget elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    QTRY_VERIFY(!host.entry(0)->hasFocus());
    QVERIFY(host.prompter.shown().empty());
    QVERIFY(host.entry(0)->isEditing());
    // Back again, the edit goes on: Escape still restores the value from before it.
    QApplication::setActiveWindow(&host.window);
    QTRY_VERIFY(host.entry(0)->hasFocus());
    QCOMPARE(host.entry(0)->text(), QString("abc"));
    QTest::keyClick(host.entry(0), Qt::Key_Escape);
    QCOMPARE(host.entry(0)->text(), QString("75"));
    // Offsets show their sign from the sign cell, "-" for any value above 0.
    EntryHost offsets({{EntryForm::SignedOffset, -250, 250, "Set-up", false}});
    offsets.entry(0)->showOffset(0, 1);
    QCOMPARE(offsets.entry(0)->text(), QString("-0"));
    offsets.entry(0)->showOffset(7, 0);
    QCOMPARE(offsets.entry(0)->text(), QString("+7"));
}

void tst_EntryBox::lockedEntryIsGreyedWithItsDisabledWindow() {
    EntryHost host({plain(0, 255), plain(0, 255)});
    for (EntryBox* entry : host.entries) entry->showValue(88);
    host.entry(0)->setLocked(true);
    QVERIFY(drawsBlue(host.entry(0)));
    QVERIFY(!drawsBlue(host.entry(1)));

    host.window.setEnabled(false);

    QVERIFY(!drawsBlue(host.entry(0)));
    // Disabled, locked and unlocked entries look alike.
    const QPalette locked = host.entry(0)->palette();
    const QPalette unlocked = host.entry(1)->palette();
    for (const auto role : {QPalette::Text, QPalette::Base}) {
        QCOMPARE(locked.color(QPalette::Disabled, role), unlocked.color(QPalette::Disabled, role));
    }
    host.window.setEnabled(true);
    QVERIFY(drawsBlue(host.entry(0)));
}

// What a command runs before it uses the entries' values.
void tst_EntryBox::editInProgressIsCommittedOnRequestAsLeavingWould() {
    EntryHost host({plain(0, 255), plain(0, 255)});
    host.entry(0)->showValue(75);
    QVERIFY(widgets::commitEditInProgress(&host.window));  // no edit: nothing to do
    QVERIFY(host.commits.empty());

    host.typeInto(0, "92");
    QVERIFY(widgets::commitEditInProgress(&host.window));
    QCOMPARE(host.commits, (std::vector<std::pair<int, long long>>{{0, 92}}));
    QVERIFY(!host.entry(0)->isEditing());

    // Refused: the range box, the value from before the edit, the focus kept.
    host.prompter.answer(link::Answer::Ok);
    host.typeInto(1, "300");
    QVERIFY(!widgets::commitEditInProgress(&host.window));
    QCOMPARE(host.prompter.messages(), std::vector<link::Message>{rangeBox("0", "255")});
    QCOMPARE(host.entry(1)->text(), QString("0"));
    QVERIFY(host.entry(1)->hasFocus());
    QCOMPARE(host.commits.size(), std::size_t{1});
}

// A command's button takes no focus: after it committed the edit, the focus is still in the
// entry, and what is typed there next is a new edit, checked and committed on leaving.
void tst_EntryBox::typingAfterACommandCommittedTheEditIsANewEdit() {
    EntryHost host({plain(0, 255), plain(0, 255)});
    host.typeInto(0, "92");
    QVERIFY(widgets::commitEditInProgress(&host.window));
    QVERIFY(host.entry(0)->hasFocus());
    host.entry(0)->showValue(93);  // the command's refresh

    host.prompter.answer(link::Answer::Ok);
    QTest::keyClick(host.entry(0), Qt::Key_4);  // "934"
    QVERIFY(host.entry(0)->isEditing());
    QTest::keyClick(host.entry(0), Qt::Key_Tab);
    QCOMPARE(host.prompter.messages(), std::vector<link::Message>{rangeBox("0", "255")});
    QCOMPARE(host.entry(0)->text(), QString("93"));
    QVERIFY(host.entry(0)->hasFocus());

    QTest::keyClick(host.entry(0), Qt::Key_9);  // over the selected "93"
    QTest::keyClick(host.entry(0), Qt::Key_Return);
    QCOMPARE(host.commits, (std::vector<std::pair<int, long long>>{{0, 92}, {0, 9}}));
    QVERIFY(host.entry(1)->hasFocus());

    // Escape in such an entry brings back what it showed, then gives the focus up.
    host.typeInto(1, "7");
    QVERIFY(widgets::commitEditInProgress(&host.window));
    QTest::keyClick(host.entry(1), Qt::Key_Escape);
    QCOMPARE(host.entry(1)->text(), QString("7"));
    QTest::keyClick(host.entry(1), Qt::Key_Escape);
    QVERIFY(host.sink->hasFocus());
    QCOMPARE(host.commits.size(), std::size_t{3});
}

// Escape brings back the value from before the edit, however often the box was clicked.
void tst_EntryBox::clickInsideAnEntryUnderEditKeepsTheValueToGoBackTo() {
    EntryHost host({plain(0, 255)});
    host.entry(0)->showValue(75);
    host.typeInto(0, "12");
    QTest::mouseClick(host.entry(0), Qt::LeftButton);
    QCOMPARE(host.entry(0)->selectedText(), QString("12"));
    QTest::keyClick(host.entry(0), Qt::Key_Escape);
    QCOMPARE(host.entry(0)->text(), QString("75"));
    // A click between two Escapes starts the count again.
    QTest::mouseClick(host.entry(0), Qt::LeftButton);
    QTest::keyClick(host.entry(0), Qt::Key_Escape);
    QVERIFY(host.entry(0)->hasFocus());
    QTest::keyClick(host.entry(0), Qt::Key_Escape);
    QVERIFY(host.sink->hasFocus());
    QCOMPARE(host.entry(0)->text(), QString("75"));
    QVERIFY(host.commits.empty());
}

// A live entry reads the same value pass after pass; whatever else the box showed meanwhile
// gives way to it.
void tst_EntryBox::aValueReadAgainComesBackOverAnyOtherText() {
    EntryHost host({plain(0, 255)});
    host.entry(0)->showValue(75);
    host.entry(0)->showMarker("-");
    QCOMPARE(host.entry(0)->value(), 0);
    host.entry(0)->showValue(75);
    QCOMPARE(host.entry(0)->text(), QString("75"));
    QCOMPARE(host.entry(0)->value(), 75);
    host.entry(0)->setText("7");
    host.entry(0)->showValue(75);
    QCOMPARE(host.entry(0)->text(), QString("75"));
}

QTEST_MAIN(tst_EntryBox)
#include "tst_entrybox.moc"
