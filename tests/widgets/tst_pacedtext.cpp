// Paced values: the first change after a quiet spell shows at once, the rest show together with
// the latest value at the end of the quarter second; a text set outright wins over one waiting;
// a value's text is made only when it shows.
#include <QLabel>
#include <QtTest>
#include <memory>
#include <new>

#include "widgets/PacedText.h"

using namespace varnox;
using widgets::TextPacer;

class tst_PacedText : public QObject {
    Q_OBJECT

private slots:
    void init();
    void theLatestValueShowsTogetherAtTheTick();
    void aTextSetOutrightWinsOverAWaitingOne();
    void whatGoesWithATextRunsWhenItShows();
    void aLabelGoneWhileItsTextWaitsIsLeftAlone();
    void aValueReadAgainMakesNoText();
    void anEmptyTextLeavesTheLabelAndItsValue();

private:
    TextPacer& pacer = TextPacer::instance();
};

// Each case starts quiet: a tick with nothing waiting ends the spell.
void tst_PacedText::init() {
    pacer.tick();
    pacer.tick();
}

void tst_PacedText::theLatestValueShowsTogetherAtTheTick() {
    QLabel count("0");
    QLabel position("0");
    widgets::showPaced(&count, "1");
    QCOMPARE(count.text(), QString("1"));

    widgets::showPaced(&position, "10");
    widgets::showPaced(&position, "11");
    widgets::showPaced(&count, "2");
    widgets::showPaced(&count, "3");
    QCOMPARE(count.text(), QString("1"));
    QCOMPARE(position.text(), QString("0"));
    QVERIFY(pacer.waiting(&count) && pacer.waiting(&position));

    pacer.tick();
    QCOMPARE(count.text(), QString("3"));
    QCOMPARE(position.text(), QString("11"));

    // Shown within the quarter: the next value waits for its end.
    widgets::showPaced(&count, "4");
    QCOMPARE(count.text(), QString("3"));
    // A value back to what is shown still replaces the one waiting.
    widgets::showPaced(&count, "3");
    pacer.tick();
    QCOMPARE(count.text(), QString("3"));
    // An unchanged value does not wait, and a tick with nothing waiting ends the spell.
    widgets::showPaced(&position, "11");
    QVERIFY(!pacer.waiting(&position));
    pacer.tick();
    widgets::showPaced(&position, "12");
    QCOMPARE(position.text(), QString("12"));
}

void tst_PacedText::aTextSetOutrightWinsOverAWaitingOne() {
    QLabel count("0");
    QLabel state("-");
    widgets::showPaced(&count, "1");
    widgets::showPaced(&count, "2");
    widgets::showPaced(&state, "ON");
    // OFFLINE: dashes at once, even where a dash was shown when the value came.
    widgets::showNow(&count, "-");
    widgets::showNow(&state, "-");
    QCOMPARE(count.text(), QString("-"));
    QVERIFY(!pacer.waiting(&count) && !pacer.waiting(&state));
    pacer.tick();
    QCOMPARE(count.text(), QString("-"));
    QCOMPARE(state.text(), QString("-"));
}

void tst_PacedText::whatGoesWithATextRunsWhenItShows() {
    QLabel state("off");
    int coloured = 0;
    const auto colour = [&](QLabel* label) {
        QCOMPARE(label, &state);
        ++coloured;
    };
    widgets::showPaced(&state, "off", colour);
    QCOMPARE(coloured, 0);
    widgets::showPaced(&state, "ON", colour);
    QCOMPARE(coloured, 1);
    widgets::showPaced(&state, "off", colour);
    QCOMPARE(coloured, 1);
    pacer.tick();
    QCOMPARE(state.text(), QString("off"));
    QCOMPARE(coloured, 2);
    widgets::showNow(&state, "-", colour);
    QCOMPARE(coloured, 3);
}

void tst_PacedText::aLabelGoneWhileItsTextWaitsIsLeftAlone() {
    QLabel first("0");
    auto gone = std::make_unique<QLabel>("0");
    widgets::showPaced(&first, "1");
    widgets::showPaced(gone.get(), "5");
    QVERIFY(pacer.waiting(gone.get()));
    gone.reset();
    pacer.tick();
    QCOMPARE(first.text(), QString("1"));
}

void tst_PacedText::aValueReadAgainMakesNoText() {
    QLabel count("0");
    int made = 0;
    const auto paceCount = [&](qint64 value) {
        widgets::showPacedValue(&count, value, [&made, value] {
            ++made;
            return QString::number(value);
        });
    };
    paceCount(7);
    paceCount(7);
    QCOMPARE(count.text(), QString("7"));
    QCOMPARE(made, 1);
    // Values read within the quarter are not made into texts; the last one is, at its end.
    paceCount(8);
    paceCount(9);
    paceCount(9);
    QCOMPARE(made, 1);
    pacer.tick();
    QCOMPARE(count.text(), QString("9"));
    QCOMPARE(made, 2);

    // Given another text (the dash of OFFLINE, or a text paced as it stands), the label
    // forgets the value: the same value read next is shown again.
    widgets::showNow(&count, "-");
    paceCount(9);
    pacer.tick();
    QCOMPARE(count.text(), QString("9"));
    widgets::showPaced(&count, "x");
    paceCount(9);
    pacer.tick();
    QCOMPARE(count.text(), QString("9"));
    QCOMPARE(made, 4);

    // A new label made where a closed window's was does not take its value for shown.
    alignas(QLabel) unsigned char place[sizeof(QLabel)];
    auto* gone = new (place) QLabel("0");
    widgets::showPacedValue(gone, 5, [] { return QString("5"); });
    gone->~QLabel();
    pacer.tick();
    pacer.tick();
    auto* next = new (place) QLabel("0");
    widgets::showPacedValue(next, 5, [] { return QString("5"); });
    QCOMPARE(next->text(), QString("5"));
    next->~QLabel();
}

// The board has no text for some values: the label keeps the last one, and the value it shows.
void tst_PacedText::anEmptyTextLeavesTheLabelAndItsValue() {
    QLabel command("0");
    int made = 0;
    const auto paceCommand = [&](qint64 value) {
        widgets::showPacedValue(&command, value, [&made, value] {
            ++made;
            return value == 0 ? QString("Read") : value == 1 ? QString("Write") : QString();
        });
    };
    paceCommand(1);
    QCOMPARE(command.text(), QString("Write"));
    paceCommand(9);
    pacer.tick();
    QCOMPARE(command.text(), QString("Write"));
    paceCommand(0);
    pacer.tick();
    QCOMPARE(command.text(), QString("Read"));
    QCOMPARE(made, 3);
}

QTEST_MAIN(tst_PacedText)
#include "tst_pacedtext.moc"
