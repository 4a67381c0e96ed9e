// The machine timing window's wheel over an in-process board and its limit switch: the
// channels drawn as the boxes show them, the warnings beside them, a click on a window
// selecting its channel's boxes, and the resolver's pointer, shown only ONLINE.
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QtTest>

#include "../support/MainWindowFixture.h"
#include "../support/Screenshots.h"
#include "screens/LiveWindow.h"
#include "screens/ScreenControls.h"
#include "screens/timing/TimingWheelView.h"
#include "sim/LimitSwitch.h"
#include "widgets/EntryBox.h"

using namespace varnox;
using core::TimingArc;
using screens::indexed;

namespace {

// The main window with the timing window open, OFFLINE, over a board whose limit switch
// holds channel 0's pulse train and channel 3 ON 100 OFF 200.
struct WheelFixture : testing::MainWindowFixture {
    // Declared in the derived fixture, so it is built after the base fixture's board and clock
    // that it is given. The board's channels hold these setpoints, but only ONLINE reads show
    // them; OFFLINE, the wheel draws the set-up record.
    sim::LimitSwitch pls{board, clock};

    WheelFixture() {
        // Channel 0 becomes a pulse train from 0, 15 divisions on and 15 off, matching the "ch0
        // pulse start=0 on=15 off=15" that describeChannel reports later.
        pls.setPulseTrain(0, 0, 15, 15);
        pls.setSingleSetpoint(3, 100, 200);
    }

    // The record as an upload leaves it: the window shows it afresh.
    void upload(const std::function<void(core::SetupRecord&)>& change) {
        // Works on a copy of the current record, so the window sees the change only when
        // takeUpload hands the whole record over, as a board upload would.
        core::SetupRecord record = window->state().CurrentSetup();
        change(record);
        window->state().document().takeUpload(record);
    }
    static void setChannel(core::SetupRecord& record, int channel, int on, int off) {
        // A channel's ON setpoint sits at its own index and its OFF setpoint eight further on:
        // channel 2 uses Setpoint[2] and Setpoint[10].
        record.Setpoint[channel] = static_cast<std::int16_t>(on);
        record.Setpoint[channel + 8] = static_cast<std::int16_t>(off);
    }

    bool open() {
        window->show();
        QApplication::setActiveWindow(window.get());
        // Waits for activation before opening the child window, so the mouse clicks and key clicks
        // made later reach a focused window.
        if (!QTest::qWaitForWindowActive(window.get())) return false;
        window->ShowChild(shell::ChildWindow::Timing);
        auto* timing = qobject_cast<screens::LiveWindow*>(window->childWindow());
        // Fails on any child other than a LiveWindow named frmTiming, so a wrong window cannot
        // pass the later checks.
        if (timing == nullptr || timing->objectName() != "frmTiming") return false;
        QSignalSpy stepped(&timing->loop(), &widgets::ServiceLoop::stepFinished);
        // Waits for one finished pass of the window's service loop, so the boxes and the wheel are
        // filled before a test reads them.
        return stepped.wait();
    }
    bool goOnline() {
        find<QAction>("mnuViewOnline")->trigger();
        // Both conditions are needed: the recall button enables once the window is ONLINE, and the
        // wheel gets a pointer only after a pass has read the resolver.
        return testing::waitForSteps(window.get(), [this] {
            return control<QPushButton>("cmdRecallChan")->isEnabled() && view()->pointer();
        });
    }
    void showTab(int tab) {
        auto* tabs = control<QTabBar>("tbsTiming");
        // Clicks the centre of the tab, so the switch goes through the tab bar's mouse handling.
        // In these tests tab 2 shows the wheel and tab 0 shows channel boxes.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
    }

    screens::TimingWheelView* view() const {
        return control<screens::TimingWheelView>("picTimingWheel");
    }
    widgets::EntryBox* entry(int index) const {
        // The tests type a channel's ON value into box `channel` and its OFF value into box
        // `channel + 16`. For example, boxes 3 and 19 give channel 3 ON 100 OFF 200.
        return control<widgets::EntryBox>(indexed("txtChannel", index));
    }
    QStringList listed(const char* list) const {
        QStringList texts;
        auto* box = control<QListWidget>(list);
        for (int row = 0; row < box->count(); ++row) texts << box->item(row)->text();
        return texts;
    }
    // A TimingArc reads as {channel, start, length}. A window that passes the end of a turn wraps:
    // ON 345 OFF 165 over 360 divisions gives 360 − 345 + 165 = 180.
    std::vector<TimingArc> arcs(int channel) const { return view()->wheel().arcsOf(channel); }
    void type(int index, const QString& text) {
        // The click focuses the box and the Return commits the typed text. Without the Return, the
        // text stays in the box and the setpoint is not changed.
        QTest::mouseClick(entry(index), Qt::LeftButton);
        QTest::keyClicks(entry(index), text);
        QTest::keyClick(entry(index), Qt::Key_Return);
    }
    // Mode selects of the limit switch since `from` bytes were sent.
    int selected(std::size_t from, std::uint8_t mode) const {
        const auto sent = port.sentBytes();
        int count = 0;
        // `i + 1 < size` keeps the pair inside the buffer. A 0xFF that is the last byte sent is
        // not counted until the byte after it arrives.
        for (std::size_t i = from; i + 1 < sent.size(); ++i) {
            if (sent[i] == 0xFF && sent[i + 1] == mode) ++count;
        }
        return count;
    }
};

// These are the mode bytes that `selected` looks for after 0xFF. The position reads stop while the
// wheel is hidden, and the scale-factor reads go on every pass.
constexpr std::uint8_t positionMode = 72;
constexpr std::uint8_t scaleFactorMode = 24;

}  // namespace

class tst_TimingWheel : public QObject {
    Q_OBJECT

private slots:
    // A fixed English (US) locale, so texts such as "0.7 ms" and "1.0 ms" compare with a decimal
    // point wherever the test runs.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void offlineTheWheelDrawsTheRecordAndFollowsItsEdits();
    void overlappingChannelsAreListedAndHatched();
    void clickingAWindowSelectsThatChannelsBoxes();
    void thePointerFollowsTheResolverOnlyOnline();
    void shortWindowsAreFlaggedAtTheSpeedTheBoardReports();
};

void tst_TimingWheel::offlineTheWheelDrawsTheRecordAndFollowsItsEdits() {
    WheelFixture f;
    core::SetupDocument& setup = f.window->state().document();
    // Channel 2 is set before the window opens, so the first drawing already holds it and no edit
    // is needed.
    setup.setChannelSetpoints(2, {300, 60});
    QVERIFY(f.open());
    f.showTab(2);
    QVERIFY(f.view()->isVisible());
    // The set-up's defaults: 12 pulses of 15 on channel 0, channel 1 ON 345 OFF 165.
    QCOMPARE(f.arcs(0).size(), std::size_t{12});
    QCOMPARE(f.arcs(0)[1], (TimingArc{0, 30, 15}));
    QCOMPARE(f.arcs(1), (std::vector<TimingArc>{{1, 345, 180}}));
    // ON 300 OFF 60 wraps past 0: 360 − 300 + 60 = 120.
    QCOMPARE(f.arcs(2), (std::vector<TimingArc>{{2, 300, 120}}));
    // Empty even though the board holds channel 3 at 100/200, because OFFLINE only the record is
    // drawn.
    QVERIFY(f.arcs(3).empty());
    QCOMPARE(f.listed("lstWheelLegend").mid(0, 3),
             (QStringList{"CH00 Sync Timing: pulses of 15 on, 15 off",
                          "CH01 Marker Timing: on 345, off 165", "CH02 Spare: on 300, off 60"}));
    QVERIFY(!f.view()->pointer());

    // An edit through the boxes, and a record replaced by another command.
    f.window->state().setOfflineEditing(true);
    // Offline editing enables the boxes on a later pass, so the test steps the window until box 19
    // is enabled before it types.
    STEP_VERIFY_IN(f.window.get(), f.entry(19)->isEnabled());
    f.showTab(0);
    f.type(3, "100");
    f.type(19, "200");
    QCOMPARE(f.arcs(3), (std::vector<TimingArc>{{3, 100, 100}}));
    f.upload([](core::SetupRecord& record) {
        // ON and OFF both 0 leave channel 2 with no window, so its arcs go away.
        WheelFixture::setChannel(record, 2, 0, 0);
        record.ScaleFactor = 720;
    });
    STEP_COMPARE_IN(f.window.get(), f.view()->wheel().scaleFactor, 720);
    QVERIFY(f.arcs(2).empty());
    // With a 720-division turn, channel 1's wrap becomes 720 − 345 + 165 = 540, and channel 0 gets
    // 720 / 30 = 24 pulses.
    QCOMPARE(f.arcs(1), (std::vector<TimingArc>{{1, 345, 540}}));
    QCOMPARE(f.arcs(0).size(), std::size_t{24});
    QVERIFY(!f.view()->pointer());
    // Neither the edits nor the upload sent anything, since the window is OFFLINE.
    QVERIFY(f.port.wire().empty());
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

void tst_TimingWheel::overlappingChannelsAreListedAndHatched() {
    WheelFixture f;
    QVERIFY(f.open());
    f.showTab(2);
    QCOMPARE(f.listed("lstWheelWarnings"),
             (QStringList{"No channels are on at once.",
                          "Windows too short for the board's scan are found ONLINE, at the "
                          "speed the board reports."}));
    f.upload([](core::SetupRecord& record) {
        // Channel 2 is on from 180 to 260 and channel 3 from 240 to 300, so they share 240 to 260,
        // which is 20 divisions. The warning's arc carries the lower channel, 2.
        WheelFixture::setChannel(record, 2, 180, 260);
        WheelFixture::setChannel(record, 3, 240, 300);
    });
    STEP_COMPARE_IN(f.window.get(), f.listed("lstWheelWarnings").value(0),
                    QString("CH02 and CH03 are both on from 240 to 260 (20 divisions)."));
    const auto& warnings = f.view()->wheel().warnings;
    QCOMPARE(warnings.size(), std::size_t{1});
    QCOMPARE(warnings[0].arcs, (std::vector<TimingArc>{{2, 240, 20}}));

    // The shared divisions are hatched red on both rings; the rest of each window is not.
    const QImage picture = f.view()->grab().toImage();
    const auto redAt = [&](int channel, double position) {
        const QPoint at =
            (f.view()->pointOn(channel, position) * picture.devicePixelRatio()).toPoint();
        // Searches a 7 × 7 patch instead of a single pixel, so edge smoothing and rounding cannot
        // miss the hatching.
        for (int dx = -3; dx <= 3; ++dx) {
            for (int dy = -3; dy <= 3; ++dy) {
                const QColor colour = picture.pixelColor(at + QPoint(dx, dy));
                if (colour.red() > 200 && colour.green() < 80 && colour.blue() < 80) return true;
            }
        }
        return false;
    };
    QVERIFY(redAt(2, 250));
    QVERIFY(redAt(3, 250));
    // 200 is inside channel 2's window but before the shared part, and 280 is inside channel 3's
    // window but after it. Neither may be red.
    QVERIFY(!redAt(2, 200));
    QVERIFY(!redAt(3, 280));

    // Channel 2 ends at 260 and channel 3 now starts at 260. Windows that only touch are not
    // reported as on at once.
    f.upload([](core::SetupRecord& record) { WheelFixture::setChannel(record, 3, 260, 300); });
    STEP_COMPARE_IN(f.window.get(), f.listed("lstWheelWarnings").value(0),
                    QString("No channels are on at once."));
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

void tst_TimingWheel::clickingAWindowSelectsThatChannelsBoxes() {
    WheelFixture f;
    f.window->state().document().setChannelSetpoints(3, {100, 200});
    f.window->state().setOfflineEditing(true);
    QVERIFY(f.open());
    STEP_VERIFY_IN(f.window.get(), f.entry(3)->isEnabled());
    auto* tabs = f.control<QTabBar>("tbsTiming");
    f.showTab(2);

    // Between windows, and on channel 3's ring outside its window: nothing happens.
    QTest::mouseClick(f.view(), Qt::LeftButton, {}, f.view()->pointOn(3, 250).toPoint());
    QTest::mouseClick(f.view(), Qt::LeftButton, {}, f.view()->pointOn(2, 150).toPoint());
    QCOMPARE(tabs->currentIndex(), 2);

    QTest::mouseClick(f.view(), Qt::LeftButton, {}, f.view()->pointOn(3, 150).toPoint());
    // A click inside a window moves to the boxes' tab and focuses that channel's ON box in edit
    // mode.
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(f.control("fraTiming(0)")->isVisible());
    QCOMPARE(QApplication::focusWidget(), f.entry(3));
    QVERIFY(f.entry(3)->isEditing());

    // A pulse of channel 0, and channel 1's window past 0: each selects its own channel.
    f.showTab(2);
    // 37 falls inside channel 0's pulse from 30 to 45.
    QTest::mouseClick(f.view(), Qt::LeftButton, {}, f.view()->pointOn(0, 37).toPoint());
    QCOMPARE(QApplication::focusWidget(), f.entry(0));
    f.showTab(2);
    // 10 lies inside channel 1's window, which runs from 345 round past 0 to 165.
    QTest::mouseClick(f.view(), Qt::LeftButton, {}, f.view()->pointOn(1, 10).toPoint());
    QCOMPARE(QApplication::focusWidget(), f.entry(1));
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

void tst_TimingWheel::thePointerFollowsTheResolverOnlyOnline() {
    WheelFixture f;
    f.pls.setSingleSetpoint(2, 180, 260);
    f.pls.setSingleSetpoint(3, 240, 300);
    f.pls.setPosition(123);
    QVERIFY(f.open());
    f.showTab(2);
    QVERIFY(!f.view()->pointer());
    QVERIFY(f.goOnline());
    QCOMPARE(f.view()->pointer(), std::optional<int>(123));
    // The boxes show the board: channel 0's pulse train reads as "****", the others' windows.
    QVERIFY(f.arcs(0).empty());
    QCOMPARE(f.arcs(2), (std::vector<TimingArc>{{2, 180, 80}}));
    // The overlap warning comes from the board's values, 180–260 and 240–300, and not from the
    // record.
    QCOMPARE(f.listed("lstWheelWarnings").value(0),
             QString("CH02 and CH03 are both on from 240 to 260 (20 divisions)."));

    f.pls.setPosition(200);
    STEP_COMPARE_IN(f.window.get(), f.view()->pointer(), std::optional<int>(200));

    // Above 50 RPM the bar shows "Position: 888"; the wheel on show costs one read a pass,
    // hidden none.
    f.pls.setSpeed(60);
    const auto panel = [&] {
        return f.control<QStatusBar>("sbrMachineTiming")
            ->findChild<QLabel*>(indexed("Panels", 2))
            ->text();
    };
    // The existing comment says that above 50 RPM the panel shows this fixed text. The step waits
    // until the speed has been read.
    STEP_COMPARE_IN(f.window.get(), panel(), QString("Position: 888"));
    // The resolver turns with the time the bytes take: the pointer moves on.
    const auto before = f.view()->pointer();
    STEP_VERIFY_IN(f.window.get(), f.view()->pointer() && f.view()->pointer() != before);
    // Counts only the bytes sent from here on, so the reads made before the speed change are not
    // included.
    std::size_t from = f.port.sentBytes().size();
    STEP_VERIFY_IN(f.window.get(), f.selected(from, scaleFactorMode) >= 3);
    // About one position read per scale-factor read. The +1 allows for a pass that was already
    // under way when `from` was taken.
    QVERIFY(f.selected(from, positionMode) <= f.selected(from, scaleFactorMode) + 1);
    QVERIFY(f.selected(from, positionMode) >= 2);
    f.showTab(1);
    from = f.port.sentBytes().size();
    STEP_VERIFY_IN(f.window.get(), f.selected(from, scaleFactorMode) >= 3);
    // With tab 1 showing, the wheel is hidden and the window stops reading the position.
    QCOMPARE(f.selected(from, positionMode), 0);

    // Channel 0's divisions typed in program its pulse train, and the wheel draws it.
    f.showTab(0);
    f.type(0, "15");
    f.type(16, "15");
    // ONLINE, the typed divisions are written to the board, as the limit switch's own description
    // shows.
    QCOMPARE(f.pls.describeChannel(0), std::string("ch0 pulse start=0 on=15 off=15"));
    // Hidden, the wheel is not drawn again on each pass; shown, it draws the last pass.
    f.pls.setSpeed(0);
    const int drawn = f.view()->pointer().value_or(0);
    // Picks a position that differs from the drawn pointer, so that "not redrawn" can be told
    // apart from "redrawn at the same place".
    const int position = drawn == 250 ? 251 : 250;
    f.pls.setPosition(position);
    STEP_COMPARE_IN(f.window.get(), panel(), QString("Position: %1").arg(position));
    // The panel has the new position while the hidden wheel still shows the old one.
    QCOMPARE(f.view()->pointer(), std::optional<int>(drawn));
    f.showTab(2);
    QCOMPARE(f.view()->pointer(), std::optional<int>(position));
    // The pulse train typed in before is now drawn from the board: 12 pulses.
    QCOMPARE(f.arcs(0).size(), std::size_t{12});
    f.pls.setPosition(250);
    STEP_COMPARE_IN(f.window.get(), f.view()->pointer(), std::optional<int>(250));
    testing::saveScreenshot(f.window->childWindow(), "wheel-online-overlap");

    f.find<QAction>("mnuViewOffline")->trigger();
    STEP_VERIFY_IN(f.window.get(), !f.view()->pointer());
    // OFFLINE the pointer goes and the status bar is disabled.
    QVERIFY(!f.control("sbrMachineTiming")->isEnabled());
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

void tst_TimingWheel::shortWindowsAreFlaggedAtTheSpeedTheBoardReports() {
    WheelFixture f;
    // A window of a single division, from 300 to 301.
    f.pls.setSingleSetpoint(5, 300, 301);
    QVERIFY(f.open());
    f.showTab(2);
    QVERIFY(f.goOnline());
    QCOMPARE(f.listed("lstWheelWarnings"), QStringList{"No channels are on at once."});
    f.pls.setSpeed(250);
    // At 250 RPM a turn takes 60000 / 250 = 240 ms. Over 360 divisions one division takes about
    // 0.67 ms, shown as 0.7, which is below the 1.0 ms scan.
    const QString flagged =
        "CH05's window of 1 division (from 300 to 301) passes in 0.7 ms at 250 RPM, less than "
        "the board's 1.0 ms scan: the output may be missed.";
    STEP_COMPARE_IN(f.window.get(), f.listed("lstWheelWarnings").value(0), flagged);
    // At 100 RPM one division takes 600 / 360 ≈ 1.67 ms, which is longer than the scan, so the
    // flag is cleared.
    f.pls.setSpeed(100);
    STEP_COMPARE_IN(f.window.get(), f.listed("lstWheelWarnings"),
                    QStringList{"No channels are on at once."});
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

QTEST_MAIN(tst_TimingWheel)
#include "tst_timingwheel.moc"
