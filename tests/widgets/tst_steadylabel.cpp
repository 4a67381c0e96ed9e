// Value labels held steady: a new text of the same size or narrower relays nothing out, a wider
// one does, and the window looks as it did.
#include <QHBoxLayout>
#include <QLabel>
#include <QtTest>

#include "../support/EventCounter.h"
#include "widgets/SteadyLabel.h"

using namespace varnox;

namespace {

// Counts how often its text is measured.
class MeasuredLabel : public QLabel {
public:
    using QLabel::QLabel;
    mutable int measures = 0;
    QSize sizeHint() const override {
        ++measures;
        return QLabel::sizeHint();
    }
};

}  // namespace

class tst_SteadyLabel : public QObject {
    Q_OBJECT

private slots:
    void sameSizedTextRelaysNothingOutAndAWiderOneDoes();
    void aTextIsMeasuredOnceWhileShown();
};

void tst_SteadyLabel::sameSizedTextRelaysNothingOutAndAWiderOneDoes() {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* caption = new QLabel("Good Cans:");
    auto* count = new QLabel("123");
    auto* hidden = new QLabel("-");
    count->setObjectName("lblCount");
    for (QLabel* value : {count, hidden}) widgets::markSteady(value);
    layout->addWidget(caption);
    layout->addWidget(count, 0, Qt::AlignLeft);
    layout->addWidget(hidden);
    hidden->hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect before(count->mapTo(&window, QPoint(0, 0)), count->size());

    widgets::holdMarkedLabelsSteady(&window);
    QCoreApplication::processEvents();
    QVERIFY(count->parentWidget() != &window);
    QCOMPARE(window.findChild<QLabel*>("lblCount"), count);
    QCOMPARE(QRect(count->mapTo(&window, QPoint(0, 0)), count->size()), before);
    QVERIFY(count->isVisible());
    QVERIFY(!hidden->isVisible() && !hidden->parentWidget()->isVisible());

    testing::EventCounter requests(QEvent::LayoutRequest);
    requests.watch(&window);
    count->setText("456");
    QCoreApplication::processEvents();
    QCOMPARE(requests.total(), 0);

    count->setText("123,456,789");
    QTRY_VERIFY(count->width() > before.width());
    QVERIFY(requests.total() > 0);
    QCOMPARE(count->text(), QString("123,456,789"));

    // Narrower again, or other digits, it keeps its room: no relayout.
    const int wide = count->width();
    requests.reset();
    for (const char* text : {"7", "987,654,321", "5"}) {
        count->setText(text);
        QCoreApplication::processEvents();
    }
    QCOMPARE(requests.total(), 0);
    QCOMPARE(count->width(), wide);
    // Letters as many as the digits were are measured: these are wider.
    count->setText("WWWWWWWWWWW");
    QTRY_VERIFY(count->width() > wide);
    QVERIFY(count->width() >= count->sizeHint().width());
    // Shown again, it takes the room its text needs now.
    count->setText("1");
    window.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(count->width(), count->sizeHint().width());
    QVERIFY(count->width() < before.width());

    hidden->show();
    QCoreApplication::processEvents();
    QVERIFY(hidden->isVisible());
}

// A state flipping between two words, or a count, costs no text layout once each shape has been
// measured; shown again, the label is measured afresh.
void tst_SteadyLabel::aTextIsMeasuredOnceWhileShown() {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* state = new MeasuredLabel("off");
    widgets::markSteady(state);
    layout->addWidget(state);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    widgets::holdMarkedLabelsSteady(&window);
    QCoreApplication::processEvents();

    const auto measuresFor = [&](const QStringList& texts) {
        state->measures = 0;
        for (const QString& text : texts) {
            state->setText(text);
            QCoreApplication::processEvents();
        }
        return state->measures;
    };
    QVERIFY(measuresFor({"ON", "off"}) > 0);
    QCOMPARE(measuresFor({"ON", "off", "ON", "off"}), 0);
    const bool digitsShareOneWidth = QFontMetricsF(state->font()).horizontalAdvance(u'1') ==
                                     QFontMetricsF(state->font()).horizontalAdvance(u'8');
    if (digitsShareOneWidth) {
        QVERIFY(measuresFor({"100"}) > 0);
        QCOMPARE(measuresFor({"101", "999", "250"}), 0);
    }
    QVERIFY(measuresFor({"Waiting"}) > 0);

    window.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(measuresFor({"ON", "off"}) > 0);
}

QTEST_MAIN(tst_SteadyLabel)
#include "tst_steadylabel.moc"
