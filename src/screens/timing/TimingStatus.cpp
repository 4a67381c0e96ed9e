/*
 * Drives the timing window's live status bar and its Resolver Offset frame. The timing window
 * steps readItem through one pass, Speed to PassEnd, each call reading one value from the board,
 * showing it in its panel and returning the item to read next. Each read raises liveValuesRead,
 * and the wheel tab then picks up the rpm, position and scale factor kept in m_live. The speed
 * read also opens or closes the offset controls. Set Offset checks the box, asks for confirmation,
 * writes the offset to the board and stores the value read back in the set-up record.
 */
#include "TimingStatus.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "TimingControls.h"
#include "link/Numbers.h"
#include "screens/ScreenControls.h"
#include "widgets/EntryBox.h"
#include "widgets/PacedText.h"
#include "widgets/UpDownArrows.h"

namespace varnox::screens {
namespace {

// The top of the offset entry's range: the entry accepts 0 to 359.
constexpr int highestOffset = 359;
// Above this speed the position changes too fast to be worth reading.
constexpr int fastestPositionRpm = 50;

struct PanelDesign {
    const char* text;
    const char* toolTip;
};
constexpr std::array<PanelDesign, 4> panelDesigns{{{"RPM:", "Resolver RPM:"},
                                                   {"Position:", "Machine Position"},
                                                   {"Offset:", "Resolver Offset"},
                                                   {"Scale:", "PLS Scale Factor"}}};

// A value the link read, or none for its failure value (-9999).
std::optional<int> readValue(const std::string& text) {
    const long long value = link::leadingInteger(text);
    // Any negative reading, not just the failure value, counts as no value.
    if (value < 0) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

TimingStatus::TimingStatus(shell::ShellContext& context, QPushButton* focusSink, QObject* parent)
    : QObject(parent), m_context(context) {
    m_statusBar = new QStatusBar;
    m_statusBar->setObjectName("sbrMachineTiming");
    m_statusBar->setSizeGripEnabled(false);
    // Panels are numbered from 1 in their names and in setPanel, so array slot i is panel i + 1.
    for (int i = 0; i < int(m_panels.size()); ++i) {
        m_panels[i] = new QLabel(panelDesigns[i].text);
        m_panels[i]->setObjectName(indexed("Panels", i + 1));
        m_panels[i]->setToolTip(panelDesigns[i].toolTip);
        m_panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The position changes every pass: only a wider text relays the bar out, and the
        // panel repaints alone.
        m_statusBar->addWidget(widgets::holdSteady(m_panels[i]), 1);
    }

    m_offsetFrame = boldFrame(indexed("fraTmg", 1), "Resolver Offset");
    // Entry 0 is this frame's box, taking 0 to highestOffset.
    const ResolverEntry entry = resolverEntry(0, highestOffset, context.prompter, focusSink);
    m_offset = entry.box;
    m_offsetArrows = entry.arrows;
    m_setOffset = new QPushButton("Set &Offset");
    m_setOffset->setObjectName("cmdSetOffset");
    // Clicked, it leaves the focus in the offset box: the command checks the box itself.
    m_setOffset->setFocusPolicy(Qt::TabFocus);
    auto* layout = new QVBoxLayout(m_offsetFrame);
    auto* row = new QHBoxLayout;
    row->addWidget(m_offset);
    row->addWidget(m_offsetArrows);
    row->addStretch();
    layout->addLayout(row);
    m_offset->setArrows(m_offsetArrows);
    layout->addWidget(m_setOffset);
    // Enter in the offset box goes to Set Offset.
    QWidget::setTabOrder(m_offset, m_setOffset);
    connect(m_setOffset, &QPushButton::clicked, this, &TimingStatus::setOffsetCommand);
    // The controls start closed; only a speed read of 0 opens them.
    setOffsetControlsEnabled(false);
}

void TimingStatus::setPanel(int panel, const QString& text) {
    widgets::showNow(m_panels[panel - 1], text);
}

// The text is made only when the value differs from the one last shown in the panel.
void TimingStatus::showLivePanel(int panel, const char* caption, long long value) {
    widgets::showPacedValue(m_panels[panel - 1], value,
                            [caption, value] { return caption + QString::number(value); });
}

// The board's text is paced by its value when it is a plain number, as it stands otherwise.
void TimingStatus::showLivePanel(int panel, const char* caption, const std::string& boardText) {
    const long long value = link::leadingInteger(boardText);
    if (std::to_string(value) == boardText) {
        showLivePanel(panel, caption, value);
        return;
    }
    widgets::showPaced(m_panels[panel - 1], caption + QString::fromStdString(boardText));
}

void TimingStatus::setOffsetControlsEnabled(bool enabled) {
    if (!enabled) m_offset->endEditing();
    m_offsetFrame->setEnabled(enabled);
    m_offset->setEnabled(enabled);
    m_offsetArrows->setEnabled(enabled);
    m_setOffset->setEnabled(enabled);
}

void TimingStatus::showOnline() {
    m_stoppedBefore = false;
    // Dropping the last pass's values keeps the wheel from showing readings from before the
    // display was rebuilt.
    m_live = {};
    m_statusBar->setEnabled(true);
    setOffsetControlsEnabled(false);
}

void TimingStatus::showOffline() {
    m_stoppedBefore = false;
    m_live = {};
    const core::SetupRecord& record = m_context.state.CurrentSetup();
    m_statusBar->setEnabled(false);
    setPanel(1, "RPM: -");
    setPanel(2, "Position: -");
    setPanel(3, "Offset: " + QString::number(record.PlsOffset));
    setPanel(4, "Scale: " + QString::number(record.ScaleFactor));
    setOffsetControlsEnabled(false);
}

void TimingStatus::endEditing() {
    m_offset->endEditing();
}

TimingStatus::Item TimingStatus::readItem(Item item) {
    const Item next = readAndShow(item);
    // Emitted after every item, not once a pass, so a visible wheel redraws as each value arrives.
    emit liveValuesRead();
    return next;
}

TimingStatus::Item TimingStatus::readAndShow(Item item) {
    link::RSComm& link = m_context.link;
    switch (item) {
        case Speed: {
            const std::string text = link.PLSRpm();
            // The panel and the stopped test use the reading cut to 16 bits, while m_live.rpm
            // below takes the text's own value.
            const auto speed = static_cast<std::int16_t>(link::leadingInteger(text));
            showLivePanel(1, "RPM: ", speed);
            m_live.rpm = readValue(text);
            const bool stopped = speed == 0;
            // Switching only on a change matters because closing the controls ends any edit in the
            // offset box; doing it on every pass would cut off an edit each time the machine is
            // moving.
            if (stopped != m_stoppedBefore) setOffsetControlsEnabled(stopped);
            m_stoppedBefore = stopped;
            return SpeedForPosition;
        }
        case SpeedForPosition:
            // A second speed read decides the position. For example, at 30 RPM the pass goes on to
            // Position. At 120 RPM the panel shows 888 instead, and the position is read only if
            // the wheel wants it.
            if (link::leadingInteger(link.PLSRpm()) <= fastestPositionRpm) return Position;
            showLivePanel(2, "Position: ", 888);
            return m_positionWanted ? PointerPosition : Offset;
        case Position: {
            const std::string text = link.PLSPos();
            showLivePanel(2, "Position: ", text);
            m_live.position = readValue(text);
            return Offset;
        }
        case PointerPosition:
            // Read for m_live only; the panel keeps its 888.
            m_live.position = readValue(link.PLSPos());
            return Offset;
        case Offset:
            showLivePanel(3, "Offset: ", link.PLSOffset());
            return ScaleFactor;
        case ScaleFactor: {
            const std::string text = link.PLSScaleFactor();
            showLivePanel(4, "Scale: ", text);
            m_live.scaleFactor = readValue(text);
            return PassEnd;
        }
        case PassEnd:
            break;
    }
    return PassEnd;
}

// The record keeps the offset the board holds afterwards, read back: the same meaning of
// "offset" as the status bar and the report show.
void TimingStatus::setOffsetCommand() {
    // Both the window's edit in progress and the offset box's own text must pass their checks, or
    // nothing is sent.
    if (!widgets::commitEditInProgress(m_offsetFrame->window()) || !m_offset->checkShownValue()) {
        return;
    }
    const auto position = m_offset->typedValue();
    if (!position) return;
    // Shows the accepted value as a plain number, replacing whatever form was typed.
    m_offset->setText(QString::number(*position));
    link::RSComm& link = m_context.link;
    // Offline, the command stops after tidying the box: nothing is asked, sent or stored.
    if (!link.OnlineMode) return;
    const link::Answer sure = m_context.prompter.ask(
        {"You are about to Change the Resolver Offset.\r\n\r\nDo you wish to continue?",
         "Set Offset", link::Icon::Question, link::Buttons::YesNoCancel});
    // No and Cancel both reset the box to 0.
    if (sure != link::Answer::Yes) {
        m_offset->showValue(0);
        return;
    }
    const bool set = link.SetPLSOffset(static_cast<int>(*position));
    // A communication failure ends the command here, without the message below and with the box as
    // typed.
    if (link.CommError) return;
    if (!set) {
        m_context.prompter.ask({"Unable to Successfully Set the Resolver Offset", "Resolver Offset",
                                link::Icon::Critical, link::Buttons::Ok});
        m_offset->showValue(0);
        return;
    }
    // The record takes the board's own value, not the typed one; if this read yields no value the
    // record is left unchanged.
    const link::BoardRead offset = link.readLimitSwitch(link::LimitSwitch::Value::Offset);
    if (!offset.value) return;
    m_context.state.document().setPlsOffset(static_cast<std::int16_t>(*offset.value));
}

}  // namespace varnox::screens
