// Paced values: the first change after a quiet spell shows at once, the rest show together with
// the latest value at the end of the quarter second; a text set outright wins over one waiting.
#include <QLabel>
#include <QtTest>
#include <memory>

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

QTEST_MAIN(tst_PacedText)
#include "tst_pacedtext.moc"
