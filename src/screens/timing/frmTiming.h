#pragma once

#include <array>

#include "PlsConfigTab.h"
#include "TimingChannels.h"
#include "TimingStatus.h"
#include "TimingWheelTab.h"
#include "screens/LiveWindow.h"

class QFrame;
class QGroupBox;
class QTabBar;

namespace varnox::screens {

// "Machine Timing": the limit switch's eight timing channels, its configuration and its
// live status, and the channels drawn round one turn of the resolver. Online it reads the channels
// and the configuration back from the board through the PROG PORT, then keeps the status bar
// current, one board read per step; each accepted entry is programmed at once. Offline it shows the
// set-up record, editable while offline editing is enabled.
class frmTiming : public LiveWindow {
    Q_OBJECT

public:
    explicit frmTiming(shell::ShellContext& context, QWidget* parent = nullptr);

protected:
    void activate() override;
    widgets::ServiceLoop::Pace serviceStep() override;
    void unload() override;

private:
    // Building the online display, a step each.
    enum class Build { None, CableCheck, Config, Finish };

    void buildLayout();
    void showTab(int tab);
    // A click on the channel's window of the wheel: its boxes, the ON box in focus.
    void selectChannel(int channel);

    widgets::ServiceLoop::Pace cycleStart();
    widgets::ServiceLoop::Pace buildStep();
    widgets::ServiceLoop::Pace recallStep();
    widgets::ServiceLoop::Pace passStep();

    void showOnlineControls();
    void showOfflineTiming();
    void startRecallAll();
    bool linkUsable() const;
    void recordChangedElsewhere(core::SetupChange change);

    QTabBar* tbsTiming = nullptr;
    std::array<QFrame*, 3> fraTiming{};
    std::array<QGroupBox*, 5> fraTmg{};

    TimingChannels* m_channels = nullptr;
    PlsConfigTab* m_config = nullptr;
    TimingStatus* m_status = nullptr;
    TimingWheelTab* m_wheel = nullptr;

    bool m_onlineBuilt = false;
    bool m_offlineBuilt = false;
    bool m_editingSeen = false;  // OfflineEditing as the loop last saw it
    Build m_build = Build::None;
    int m_recallChannel = -1;  // the channel RecallAllChannels reads next; -1 when none
    bool m_recallSecondEdge = false;
    TimingStatus::Item m_passItem = TimingStatus::PassEnd;
};

}  // namespace varnox::screens
