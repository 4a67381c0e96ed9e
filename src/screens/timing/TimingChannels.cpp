/*
 * Builds and runs the timing window's channel setpoint frame and its PLS channel frame. Each
 * channel has an ON box at its channel index and an OFF box at that index plus offBoxOffset, both
 * kept in m_boxes with their arrows in m_arrows. A committed entry is stored in the set-up
 * document; online, it is also programmed into the board once both of the channel's boxes hold
 * numbers. The PLS channel box chooses the channel for Recall and Clear, which read back or erase
 * it on the board, or offline in the record, and show the result in that channel's boxes.
 * showOnline and showOffline switch between the board and the record as the source, and both first
 * end any edit in progress.
 */
#include "TimingChannels.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "TimingControls.h"
#include "core/ChannelRecall.h"
#include "screens/ScreenControls.h"
#include "widgets/EntryBox.h"
#include "widgets/NumberText.h"
#include "widgets/UpDownArrows.h"

namespace varnox::screens {
namespace {

// Every channel entry accepts positions 0 to 359 inclusive.
constexpr int highestPosition = 359;
// Texts shown in place of a number: "-" before the board is read, "---" after a failed recall or a
// cancelled clear, and "****" for a channel with no setpoint.
const QString notReadYet = "-";
const QString readFailed = "---";
const QString noSetpoint = "****";

// The & before a digit makes it the label's mnemonic, so "CH0&1" shows as "CH01" with the 1
// underlined. Channel 2 gives "Spare (CH0&2):".
QString channelCaption(int channel) {
    if (channel == 0) return "Sync Timing (CH0&0):";
    if (channel == 1) return "Marker Timing (CH0&1):";
    return QString("Spare (CH0&%1):").arg(channel);
}

// Channel c's ON box is at index c and its OFF box at c + offBoxOffset. channelOf takes the
// remainder to get the channel back, and otherBoxOf swaps between the two boxes.
int channelOf(int index) {
    return index % TimingChannels::offBoxOffset;
}
bool isOffBox(int index) {
    return index >= TimingChannels::offBoxOffset;
}
int otherBoxOf(int index) {
    return isOffBox(index) ? index - TimingChannels::offBoxOffset
                           : index + TimingChannels::offBoxOffset;
}

// Buttons that leave the focus where it was when clicked: the entry being edited is then
// checked by the command itself, once, instead of by its loss of focus as well.
QPushButton* commandButton(const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

}  // namespace

TimingChannels::TimingChannels(shell::ShellContext& context, QPushButton* focusSink,
                               QObject* parent)
    : QObject(parent), m_context(context), m_focusSink(focusSink) {
    buildChannelFrame();
    buildPlsFrame();
}

widgets::EntryBox* TimingChannels::box(int index) const {
    return m_boxes[index];
}

// ---- controls --------------------------------------------------------------------------------

void TimingChannels::buildChannelFrame() {
    m_channelFrame = boldFrame(indexed("fraTmg", 0), "Timing Channels");
    auto* grid = new QGridLayout(m_channelFrame);
    const auto header = [&](int index, const QString& caption, int column) {
        m_labels[index] = new QLabel(caption);
        m_labels[index]->setObjectName(indexed("lblChannel", index));
        m_labels[index]->setAlignment(Qt::AlignCenter);
        grid->addWidget(m_labels[index], 0, column);
    };
    // The headers take m_labels slots 9 and 10, after the channel captions at 0 to channelCount-1,
    // so channelCount must stay at 9 or below.
    header(9, "ON", 1);
    header(10, "OFF", 3);
    for (int c = 0; c < channelCount; ++c) {
        m_labels[c] = new QLabel(channelCaption(c));
        m_labels[c]->setObjectName(indexed("lblChannel", c));
        grid->addWidget(m_labels[c], c + 1, 0, Qt::AlignRight);
        addChannelEntry(c, c + 1, 1);
        addChannelEntry(c + offBoxOffset, c + 1, 3);
        // The buddy lets the caption's mnemonic move the focus into the channel's ON box.
        m_labels[c]->setBuddy(m_boxes[c]);
    }
    grid->setColumnStretch(5, 1);
    grid->setRowStretch(channelCount + 1, 1);
}

// The grid belongs to the frame already: arrows without a parent would be a window.
void TimingChannels::addChannelEntry(int index, int row, int column) {
    // Each entry takes 0 to highestPosition. Its check refuses an ON value equal to the OFF value.
    // A typed commit and an arrow commit go to separate handlers.
    widgets::EntryBox::Settings settings;
    settings.minimum = 0;
    settings.maximum = highestPosition;
    settings.rangeTitle = "Set-up";
    settings.rangeAsTyped = true;
    settings.keptText = noSetpoint;
    auto* entry = new widgets::EntryBox(settings, m_context.prompter);
    entry->setObjectName(indexed("txtChannel", index));
    entry->setFixedWidth(70);
    entry->setFocusSink(m_focusSink);
    entry->setCheck([this, index](long long value) { return equalSetpoints(index, value); });
    entry->setCommit([this, index](long long value) { committed(index, value); });
    entry->setArrowCommit([this, index](long long value) { arrowCommitted(index, value); });
    // The grid is read from the frame's layout, so this may only run after buildChannelFrame has
    // given m_channelFrame its grid.
    auto* grid = static_cast<QGridLayout*>(m_channelFrame->layout());
    grid->addWidget(entry, row, column);

    auto* arrows = new widgets::UpDownArrows;
    arrows->setObjectName(indexed("updChannel", index));
    arrows->setFixedSize(18, 24);
    grid->addWidget(arrows, row, column + 1, Qt::AlignLeft);
    entry->setArrows(arrows);
    // Channel 0 is set by typing only.
    if (channelOf(index) == 0) arrows->setVisible(false);
    m_boxes[index] = entry;
    m_arrows[index] = arrows;
}

void TimingChannels::buildPlsFrame() {
    m_plsFrame = boldFrame(indexed("fraTmg", 2), "PLS Channel");
    // The PLS channel box accepts 1 to channelCount-1, so the sync channel 0 can never be recalled
    // or cleared from here.
    const ResolverEntry entry = resolverEntry(1, channelCount - 1, m_context.prompter, m_focusSink);
    m_plsChannel = entry.box;
    m_plsArrows = entry.arrows;
    m_recall = commandButton("cmdRecallChan", "&Recall Channel");
    m_clear = commandButton("cmdClearChan", "&Clear Channel");

    auto* layout = new QVBoxLayout(m_plsFrame);
    auto* row = new QHBoxLayout;
    row->addWidget(m_plsChannel);
    row->addWidget(m_plsArrows);
    row->addStretch();
    layout->addLayout(row);
    m_plsChannel->setArrows(m_plsArrows);
    layout->addWidget(m_recall);
    layout->addWidget(m_clear);
    connect(m_recall, &QPushButton::clicked, this, &TimingChannels::recallCommand);
    connect(m_clear, &QPushButton::clicked, this, &TimingChannels::clearCommand);
}

// ---- displays --------------------------------------------------------------------------------

void TimingChannels::showOnline() {
    // Every box shows "-" until the board is read. Recall and Clear stay disabled until
    // enableCommands. Slots that never got a box stay null and are skipped; their arrow slots
    // match, because addChannelEntry fills both together.
    endAllEditing();
    m_syncOnPending = false;
    for (int c = 0; c < channelCount; ++c) m_labels[c]->setEnabled(true);
    for (int index = 0; index < int(m_boxes.size()); ++index) {
        if (m_boxes[index] == nullptr) continue;
        m_boxes[index]->setEnabled(true);
        m_boxes[index]->showMarker(notReadYet);
        m_arrows[index]->setEnabled(true);
    }
    m_plsChannel->setEnabled(true);
    m_plsArrows->setEnabled(true);
    m_recall->setEnabled(false);
    m_clear->setEnabled(false);
}

void TimingChannels::enableCommands() {
    m_recall->setEnabled(true);
    m_clear->setEnabled(true);
}

// Offline, channel c's ON box shows Setpoint[c] and its OFF box shows Setpoint[c + channelCount].
// `editing` decides whether captions, boxes, arrows, the PLS channel and Clear are enabled. Recall
// is always disabled here.
void TimingChannels::showOffline(bool editing) {
    endAllEditing();
    m_syncOnPending = false;
    const auto& setpoints = m_context.state.CurrentSetup().Setpoint;
    for (int c = 0; c < channelCount; ++c) {
        m_labels[c]->setEnabled(editing);
        m_boxes[c]->showValue(setpoints[c]);
        m_boxes[c + offBoxOffset]->showValue(setpoints[c + channelCount]);
    }
    for (auto* box : m_boxes) {
        if (box != nullptr) box->setEnabled(editing);
    }
    for (auto* arrows : m_arrows) {
        if (arrows != nullptr) arrows->setEnabled(editing);
    }
    m_plsChannel->setEnabled(editing);
    m_plsArrows->setEnabled(editing);
    m_clear->setEnabled(editing);
    m_recall->setEnabled(false);
}

void TimingChannels::endAllEditing() {
    for (auto* box : m_boxes) {
        if (box != nullptr) box->endEditing();
    }
    m_plsChannel->endEditing();
}

// ---- entries ---------------------------------------------------------------------------------

std::optional<link::Message> TimingChannels::equalSetpoints(int index, long long value) const {
    // Only a changed value is checked; the sync channel may have equal divisions.
    if (channelOf(index) == 0 || value == m_boxes[index]->savedValue()) return std::nullopt;
    // Only a value equal to the other box of the same channel is refused. For example, typing 90
    // into channel 3's OFF box while its ON box shows 90 is refused, but retyping the saved value
    // passes.
    if (value != m_boxes[otherBoxOf(index)]->value()) return std::nullopt;
    return link::Message{"ON Setpoint cannot Equal OFF Setpoint", "Set-up", link::Icon::Information,
                         link::Buttons::Ok};
}

bool TimingChannels::mayEdit() const {
    return m_context.link.OnlineMode || m_context.state.OfflineEditing;
}

// The signal is emitted before any check, so listeners hear of every commit. Channel 0's ON commit
// is stored but only marks m_syncOnPending. The later OFF commit then programs channel 0 even if
// the OFF value is unchanged. For example, after ON 10 is committed, committing OFF as it stands
// sends PulseTrain(0, 10, off, 0).
void TimingChannels::committed(int index, long long value) {
    emit entryCommitted();
    const int channel = channelOf(index);
    const bool changed = value != m_boxes[index]->savedValue();
    const bool syncOff = index == offBoxOffset;
    if (!mayEdit() || (!changed && !(syncOff && m_syncOnPending))) return;
    if (changed) storeSetpoint(index, value);
    // Offline the value is only stored. Online, a channel whose other box still shows a marker is
    // not sent.
    if (!m_context.link.OnlineMode || otherBoxShowsMarker(index)) return;
    if (channel == 0 && !syncOff) {
        m_syncOnPending = true;
        return;
    }
    if (!program(channel)) reportUnprogrammed("CH0" + std::to_string(channel));
}

// Each arrow step stores its value and, online, programs the channel, with no check that the value
// changed.
void TimingChannels::arrowCommitted(int index, long long value) {
    emit entryCommitted();
    m_context.events.letEventsRun();
    if (!mayEdit()) return;
    storeSetpoint(index, value);
    if (!m_context.link.OnlineMode || otherBoxShowsMarker(index)) return;
    const int channel = channelOf(index);
    if (!program(channel)) reportUnprogrammed("CH" + std::to_string(channel));
}

void TimingChannels::storeSetpoint(int index, long long value) {
    // In the document, the ON setpoint sits at the channel and the OFF setpoint at channel +
    // channelCount, the same layout showOffline reads. Values from 0 to 359 fit the int16
    // narrowing.
    const int entry = channelOf(index) + (isOffBox(index) ? channelCount : 0);
    m_context.state.document().setSetpoint(entry, static_cast<std::int16_t>(value));
}

// A marker stands for no value: sending it as 0 would program an edge nobody chose.
bool TimingChannels::otherBoxShowsMarker(int index) const {
    return !widgets::numericValue(m_boxes[otherBoxOf(index)]->text()).has_value();
}

// True when the board took the channel's values, or when the link failed (the link has
// told the user already).
bool TimingChannels::program(int channel) {
    link::RSComm& link = m_context.link;
    // Both values come from the boxes as they stand. Channel 0 goes out as a pulse train and
    // clears the pending sync ON; any other channel goes out as a single setpoint.
    const int on = static_cast<int>(m_boxes[channel]->value());
    const int off = static_cast<int>(m_boxes[channel + offBoxOffset]->value());
    bool programmed = false;
    if (channel == 0) {
        m_syncOnPending = false;
        programmed = link.PulseTrain(0, on, off, 0);
    } else {
        programmed = link.SingleSetpoint(channel, on, off, true);
    }
    // Counting a comm error as done keeps reportUnprogrammed from adding a second message.
    return programmed || link.CommError;
}

void TimingChannels::reportUnprogrammed(const std::string& channelName) {
    m_context.prompter.ask(
        {"Unable to Successfully Program Setpoint for Channel " + channelName + ".",
         "Channel Setpoint", link::Icon::Critical, link::Buttons::Ok});
}

void TimingChannels::showMarkers(int channel, const QString& marker) {
    m_boxes[channel]->showMarker(marker);
    m_boxes[channel + offBoxOffset]->showMarker(marker);
}

// ---- recalls ---------------------------------------------------------------------------------

TimingChannels::Recall TimingChannels::recallEdge(int channel, bool store) {
    // Offline, or when the recall is refused without a comm error, the user is told and both boxes
    // show "---". Otherwise the reported position and state go to takeRecalledPoint with a copy of
    // the record's setpoints. It decides which edge was read, and that same copy is what `store`
    // writes back.
    link::RSComm& link = m_context.link;
    if (!link.OnlineMode || !link.RecallChannel(channel)) {
        if (link.CommError) return Recall::Done;
        m_context.prompter.ask({"Unable to Recall Channel ch" + std::to_string(channel),
                                "Channel Recall", link::Icon::Information, link::Buttons::Ok});
        showMarkers(channel, readFailed);
        return Recall::Done;
    }
    const int position = link.ChannelRecallPos();
    core::ChannelSetpoints setpoints = recordSetpoints(channel);
    const auto edge = core::takeRecalledPoint(channel, link.ChannelRecallState(), position,
                                              setpoints, core::SyncChannelReading::AsReported);
    switch (edge) {
        case core::RecalledEdge::On:
            m_boxes[channel]->showValue(position);
            break;
        case core::RecalledEdge::Off:
            m_boxes[channel + offBoxOffset]->showValue(position);
            break;
        case core::RecalledEdge::None:
            showMarkers(channel, noSetpoint);
            break;
    }
    if (store) m_context.state.document().setChannelSetpoints(channel, setpoints);
    // An ON or OFF edge asks for one more read, so recallChannel can fill both boxes with at most
    // two reads; None ends at once.
    return edge == core::RecalledEdge::None ? Recall::Done : Recall::Again;
}

core::ChannelSetpoints TimingChannels::recordSetpoints(int channel) const {
    const auto& setpoints = m_context.state.CurrentSetup().Setpoint;
    return {setpoints[channel], setpoints[channel + channelCount]};
}

void TimingChannels::recallChannel(int channel, bool store) {
    if (recallEdge(channel, store) == Recall::Again) recallEdge(channel, store);
}

// A button does not take the focus from an entry, so the command checks the entry being
// edited itself, then the channel box (which may hold what was typed before).
std::optional<int> TimingChannels::plsChannel() {
    // Any edit in progress in the window is committed first, then the PLS box is checked. A
    // refusal at either step yields nullopt and the command does nothing. The box is then
    // rewritten with the plain number it holds.
    if (!widgets::commitEditInProgress(m_channelFrame->window())) return std::nullopt;
    if (!m_plsChannel->checkShownValue()) return std::nullopt;
    const auto channel = m_plsChannel->typedValue();
    if (!channel) return std::nullopt;
    m_plsChannel->setText(QString::number(*channel));
    return static_cast<int>(*channel);
}

void TimingChannels::recallCommand() {
    if (const auto channel = plsChannel()) recallChannel(*channel, false);
}

void TimingChannels::clearCommand() {
    // Each Retry reads the channel again and asks again. Offline without editing does nothing.
    // Offline editing shows "****" and stores empty setpoints. An online clear that succeeds is
    // followed by a recall with store set, so the record takes what the board now holds.
    for (;;) {
        const auto channel = plsChannel();
        if (!channel) return;
        const std::string name = "CH0" + std::to_string(*channel);
        const link::Answer sure = m_context.prompter.ask(
            {"You are about to Clear Channel " + name + ".\r\n\r\nDo you wish to continue?",
             "Clear Channel", link::Icon::Question, link::Buttons::YesNoCancel});
        if (sure != link::Answer::Yes) return;
        link::RSComm& link = m_context.link;
        if (!link.OnlineMode) {
            if (!m_context.state.OfflineEditing) return;
            showMarkers(*channel, noSetpoint);
            m_context.state.document().setChannelSetpoints(*channel, {});
            return;
        }
        const bool cleared = link.ClearPLSChan(*channel);
        if (link.CommError) return;
        if (cleared) {
            recallChannel(*channel, true);
            return;
        }
        const link::Answer again =
            m_context.prompter.ask({"Unable to Clear Channel", "Clear Channel",
                                    link::Icon::Question, link::Buttons::RetryCancel});
        if (again != link::Answer::Retry) {
            showMarkers(*channel, readFailed);
            return;
        }
    }
}

}  // namespace varnox::screens
