#pragma once

#include <QObject>
#include <array>
#include <optional>

#include "shell/ShellContext.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QStatusBar;

namespace varnox::widgets {
class EntryBox;
class UpDownArrows;
}  // namespace varnox::widgets

namespace varnox::screens {

// The timing window's live limit-switch status: the status bar's resolver speed, machine
// position, offset and scale factor, and the "Resolver Offset" frame, whose Set Offset is
// open only while the machine stands still.
class TimingStatus : public QObject {
    Q_OBJECT

public:
    // The reads of one status pass, in order. PointerPosition reads the position for the
    // wheel's pointer where the bar shows "Position: 888".
    enum Item { Speed, SpeedForPosition, Position, PointerPosition, Offset, ScaleFactor, PassEnd };

    // What the passes last read of the resolver; none before a pass has read it (and
    // offline).
    struct LiveValues {
        std::optional<int> rpm;
        std::optional<int> position;
        std::optional<int> scaleFactor;
    };

    TimingStatus(shell::ShellContext& context, QPushButton* focusSink, QObject* parent = nullptr);

    QStatusBar* statusBar() const { return m_statusBar; }
    QGroupBox* offsetFrame() const { return m_offsetFrame; }

    // Online: the bar enabled, the offset controls closed until a pass reads speed 0.
    void showOnline();
    // Offline: the bar greyed and showing the record's offset and scale factor.
    void showOffline();
    void endEditing();

    // Reads `item` from the board and shows it; the next item of the pass, or PassEnd.
    Item readItem(Item item);

    const LiveValues& liveValues() const { return m_live; }
    // Whether a pass reads the position even where the bar does not show it (the wheel is
    // on show): at most one more read a pass.
    void setPositionWanted(bool wanted) { m_positionWanted = wanted; }

signals:
    // A pass has read one of the live values.
    void liveValuesRead();

private:
    Item readAndShow(Item item);
    void setPanel(int panel, const QString& text);
    // A value read on every pass, after its caption ("RPM: ").
    void showLivePanel(int panel, const char* caption, long long value);
    void showLivePanel(int panel, const char* caption, const std::string& boardText);
    void setOffsetControlsEnabled(bool enabled);
    void setOffsetCommand();

    shell::ShellContext& m_context;
    QStatusBar* m_statusBar = nullptr;
    std::array<QLabel*, 4> m_panels{};
    QGroupBox* m_offsetFrame = nullptr;     // fraTmg(1)
    widgets::EntryBox* m_offset = nullptr;  // txtTmg(0)
    widgets::UpDownArrows* m_offsetArrows = nullptr;
    QPushButton* m_setOffset = nullptr;
    // The machine stood still at the last speed read; cleared when a display is built, so
    // the first pass after it opens the offset controls if the machine stands.
    bool m_stoppedBefore = false;
    bool m_positionWanted = false;
    LiveValues m_live;
};

}  // namespace varnox::screens
