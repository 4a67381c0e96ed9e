#pragma once

#include <QObject>
#include <array>
#include <optional>

#include "core/TimingWheel.h"
#include "shell/ShellContext.h"

class QFrame;
class QListWidget;

namespace varnox::screens {

class TimingChannels;
class TimingStatus;
class TimingWheelView;

// The timing window's "Wheel" page: the channels as the boxes show them, drawn round one
// turn of the resolver, with a legend of the channels' colours and the warnings of the
// checks (channels on at once, windows that pass within one scan of the board). Online the
// pointer shows the position the status passes read; offline the boxes show the set-up
// record and there is no pointer. The page edits nothing: a click on a window names its
// channel, whose boxes take the edit.
class TimingWheelTab : public QObject {
    Q_OBJECT

public:
    TimingWheelTab(shell::ShellContext& context, const TimingChannels& channels,
                   const TimingStatus& status, QObject* parent = nullptr);

    // fraTiming(2).
    QFrame* page() const { return m_page; }
    TimingWheelView* view() const { return m_view; }

    // Which display the window shows: online the passes give the scale factor, the speed
    // and the position; offline the set-up record gives the scale factor.
    void setOnline(bool online);
    // Draws the wheel afresh from the boxes and the live values.
    void refresh();
    // A status pass read new live values: drawn while the page is shown, and when it is
    // shown next otherwise.
    void liveValuesRead();

signals:
    // A click on the channel's window.
    void channelChosen(int channel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPage();
    std::array<core::WheelChannel, core::wheelChannels> shownChannels();
    std::optional<int> shownValue(int boxIndex);
    void showLegend(const std::array<core::WheelChannel, core::wheelChannels>& channels);
    // Offline the speed is unknown: a line says when short windows are found.
    void showWarnings(const core::TimingWheel& wheel, bool online);

    shell::ShellContext& m_context;
    const TimingChannels& m_channels;
    const TimingStatus& m_status;
    bool m_online = false;
    // What each channel box last showed when it was not being edited: an edit is drawn once
    // the box has taken it.
    std::array<std::optional<int>, 24> m_lastShown{};

    QFrame* m_page = nullptr;
    TimingWheelView* m_view = nullptr;
    QListWidget* m_legend = nullptr;    // lstWheelLegend
    QListWidget* m_warnings = nullptr;  // lstWheelWarnings
};

}  // namespace varnox::screens
