#include "frmTiming.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/CablePort.h"
#include "screens/ScreenControls.h"
#include "widgets/EntryBox.h"

namespace varnox::screens {

using Pace = widgets::ServiceLoop::Pace;

frmTiming::frmTiming(shell::ShellContext& context, QWidget* parent)
    : LiveWindow(context, "frmTiming", "Machine Timing", parent) {
    m_channels = new TimingChannels(context, cmdDefault, this);
    m_config = new PlsConfigTab(context, this);
    m_status = new TimingStatus(context, cmdDefault, this);
    m_wheel = new TimingWheelTab(context, *m_channels, *m_status, this);
    buildLayout();
    for (int c = 0; c < TimingChannels::channelCount; ++c) {
        for (const int index : {c, c + TimingChannels::offBoxOffset}) {
            connect(m_channels->box(index), &QLineEdit::textChanged, m_wheel,
                    &TimingWheelTab::refresh);
        }
    }
    // Typing is drawn once the box has taken it.
    connect(m_channels, &TimingChannels::entryCommitted, m_wheel, &TimingWheelTab::refresh);
    connect(m_status, &TimingStatus::liveValuesRead, m_wheel, &TimingWheelTab::liveValuesRead);
    connect(m_wheel, &TimingWheelTab::channelChosen, this, &frmTiming::selectChannel);
    for (QGroupBox* frame : fraTmg) frame->setEnabled(false);

    shell::ProgramState& state = context.state;
    connect(&state, &shell::ProgramState::workingSetupChanged, this,
            &frmTiming::recordChangedElsewhere);
    connect(&state, &shell::ProgramState::offlineEditingChanged, &loop(),
            &widgets::ServiceLoop::wake);
}

void frmTiming::buildLayout() {
    tbsTiming = new QTabBar;
    tbsTiming->setObjectName("tbsTiming");
    tbsTiming->addTab("&Timing Channels");
    tbsTiming->addTab("P&LS Configuration");
    tbsTiming->addTab("Timing &Wheel");
    tbsTiming->setExpanding(false);
    connect(tbsTiming, &QTabBar::currentChanged, this, [this](int tab) {
        if (tab >= 0) showTab(tab);
    });

    fraTiming[0] = new QFrame;
    fraTiming[0]->setObjectName(indexed("fraTiming", 0));
    fraTiming[0]->setAccessibleName("Set Timing Channels");
    fraTiming[1] = m_config->page();
    fraTiming[2] = m_wheel->page();
    fraTmg = {m_channels->channelFrame(), m_status->offsetFrame(), m_channels->plsChannelFrame(),
              m_config->compensationFrame(), m_config->configFrame()};

    auto* side = new QVBoxLayout;
    side->addWidget(fraTmg[2]);
    side->addWidget(fraTmg[1]);
    side->addStretch(1);
    auto* channels = new QHBoxLayout(fraTiming[0]);
    channels->addWidget(fraTmg[0], 0, Qt::AlignTop);
    channels->addLayout(side);
    channels->addStretch(1);

    auto* sink = new QHBoxLayout;
    sink->addWidget(cmdDefault);
    sink->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbsTiming);
    layout->addWidget(fraTiming[0], 1);
    layout->addWidget(fraTiming[1], 1);
    layout->addWidget(fraTiming[2], 1);
    layout->addLayout(sink);
    layout->addWidget(m_status->statusBar());
    fraTiming[1]->hide();
    fraTiming[2]->hide();
}

void frmTiming::showTab(int tab) {
    for (QFrame* frame : fraTiming) frame->hide();
    fraTiming[tab]->show();
    m_status->setPositionWanted(tab == 2);
}

void frmTiming::selectChannel(int channel) {
    tbsTiming->setCurrentIndex(0);
    widgets::EntryBox* on = m_channels->box(channel);
    if (on->isEnabled()) on->setFocus(Qt::MouseFocusReason);
}

// ---- activation and the service loop ---------------------------------------------------------

void frmTiming::activate() {
    linkAlertedSinceLastLook();
    tbsTiming->setCurrentIndex(0);
    showTab(0);
    if (m_context.link.OnlineMode) {
        m_build = Build::CableCheck;
    } else {
        showOfflineTiming();
    }
}

// Steps in order of precedence: the channel recalls of a build or a pass, the rest of a
// build, the rest of a status pass, and otherwise the start of the next cycle.
Pace frmTiming::serviceStep() {
    if (m_recallChannel >= 0) return recallStep();
    if (m_build != Build::None) return buildStep();
    if (m_passItem != TimingStatus::PassEnd) return passStep();
    return cycleStart();
}

Pace frmTiming::cycleStart() {
    link::RSComm& link = m_context.link;
    shell::ProgramState& state = m_context.state;
    if (m_context.connection.offlineIfLinkFailed()) m_onlineBuilt = false;
    // A link alert: the display is built again.
    if (linkAlertedSinceLastLook()) m_onlineBuilt = false;
    if (link.OnlineMode) {
        m_offlineBuilt = false;
        if (m_onlineBuilt) {
            m_passItem = TimingStatus::Speed;
            return passStep();
        }
        m_build = Build::CableCheck;
        return buildStep();
    }
    if (state.SetupReplaced) {
        state.SetupReplaced = false;
        m_offlineBuilt = false;
    }
    if (!m_offlineBuilt) showOfflineTiming();
    m_onlineBuilt = false;
    if (state.OfflineEditing != m_editingSeen) {
        m_editingSeen = state.OfflineEditing;
        m_offlineBuilt = false;
        return Pace::Continue;
    }
    return Pace::Rest;
}

// Whether the online steps may touch the board: the window is open, the program online and
// the link neither failed nor showing an alert.
bool frmTiming::linkUsable() const {
    const link::RSComm& link = m_context.link;
    return running() && link.OnlineMode && !link.CommError && !link.CommErrorAlert;
}

Pace frmTiming::buildStep() {
    if (!linkUsable()) {
        m_build = Build::None;
        return Pace::Continue;
    }
    switch (m_build) {
        case Build::CableCheck:
            // Retry or a wrong answer: the next cycle checks again.
            m_build = Build::None;
            if (!m_context.cableOnPort(core::CablePort::Prog)) break;
            showOnlineControls();
            m_build = Build::Config;
            break;
        case Build::Config:
            m_config->showBoardConfig();
            m_build = m_context.link.CommError ? Build::None : Build::Finish;
            if (m_build == Build::Finish) startRecallAll();
            break;
        case Build::Finish:
            m_channels->enableCommands();
            m_config->enableReset(true);
            m_onlineBuilt = true;
            m_build = Build::None;
            cmdDefault->setFocus();
            break;
        case Build::None:
            break;
    }
    return Pace::Continue;
}

void frmTiming::showOnlineControls() {
    m_status->showOnline();
    for (int frame : {0, 2, 3, 4}) fraTmg[frame]->setEnabled(true);
    m_channels->showOnline();
    m_config->setValuesEnabled(true);
    m_config->enableReset(false);
    m_wheel->setOnline(true);
}

void frmTiming::showOfflineTiming() {
    const bool editing = m_context.state.OfflineEditing;
    // An entry disabled under the user must not check or commit what it holds.
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && isAncestorOf(focus)) cmdDefault->setFocus();
    m_status->showOffline();
    for (QGroupBox* frame : fraTmg) frame->setEnabled(false);
    fraTmg[0]->setEnabled(editing);
    fraTmg[2]->setEnabled(editing);
    m_channels->showOffline(editing);
    m_config->setValuesEnabled(false);
    m_config->enableReset(false);
    m_config->showRecordConfig();
    m_wheel->setOnline(false);
    m_offlineBuilt = true;
}

// One recall a step: two for a channel with a single setpoint, one otherwise.
void frmTiming::startRecallAll() {
    cmdDefault->setFocus();
    m_recallChannel = 0;
    m_recallSecondEdge = false;
}

Pace frmTiming::recallStep() {
    if (!linkUsable()) {
        m_recallChannel = -1;
        return Pace::Continue;
    }
    const auto recall = m_channels->recallEdge(m_recallChannel, false);
    if (recall == TimingChannels::Recall::Again && !m_recallSecondEdge) {
        m_recallSecondEdge = true;
        return Pace::Continue;
    }
    m_recallSecondEdge = false;
    if (++m_recallChannel == TimingChannels::channelCount || m_context.link.CommError) {
        m_recallChannel = -1;
    }
    return Pace::Continue;
}

Pace frmTiming::passStep() {
    const link::RSComm& link = m_context.link;
    if (!running() || !link.OnlineMode || link.CommErrorAlert) {
        m_passItem = TimingStatus::PassEnd;
        return Pace::Continue;
    }
    // A download programmed the channels: show what it wrote, then go on with the pass.
    if (m_context.state.TimingDownloaded) {
        m_context.state.TimingDownloaded = false;
        startRecallAll();
        return Pace::Continue;
    }
    if (link.CommError) {
        m_passItem = TimingStatus::PassEnd;
        return Pace::Continue;
    }
    m_passItem = m_status->readItem(m_passItem);
    return Pace::Continue;
}

void frmTiming::unload() {
    m_channels->endAllEditing();
    m_status->endEditing();
}

// ---- the set-up record -----------------------------------------------------------------------

// A record replaced or filled by another command is shown afresh. Edits come from this
// window, the one on show, and are on show already (a cleared channel keeps its "****").
void frmTiming::recordChangedElsewhere(core::SetupChange change) {
    if (change != core::SetupChange::Edited) m_offlineBuilt = false;
}

}  // namespace varnox::screens
