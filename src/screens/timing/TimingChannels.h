#pragma once

#include <QObject>
#include <array>
#include <optional>

#include "core/ChannelRecall.h"
#include "shell/ShellContext.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace varnox::widgets {
class EntryBox;
class UpDownArrows;
}  // namespace varnox::widgets

namespace varnox::screens {

// The timing window's eight limit-switch channels: their ON and OFF entries (txtChannel(c)
// and txtChannel(c+16)) in "Timing Channels", and the "PLS Channel" frame with its Recall and
// Clear commands. Channel 0, the sync channel, carries a pulse train (ON and OFF divisions);
// channels 1-7 a single ON/OFF setpoint pair. Accepted entries go into the set-up record
// and, online, to the board at once.
class TimingChannels : public QObject {
    Q_OBJECT

public:
    static constexpr int channelCount = 8;
    static constexpr int offBoxOffset = 16;

    // Whether a recall of the channel should read it once more for its other edge.
    enum class Recall { Again, Done };

    TimingChannels(shell::ShellContext& context, QPushButton* focusSink, QObject* parent = nullptr);

    QGroupBox* channelFrame() const { return m_channelFrame; }
    QGroupBox* plsChannelFrame() const { return m_plsFrame; }

    // Online: every entry enabled and showing "-" until its channel is read; the commands
    // wait for enableCommands().
    void showOnline();
    void enableCommands();
    // Offline: the record's setpoints, editable only while `editing`.
    void showOffline(bool editing);
    // Forgets edits in progress (the display is rebuilt or the window unloaded).
    void endAllEditing();

    // One read of the channel's next edge into its ON or OFF box (and the record when
    // `store`); a failed read shows "---" after its box, a channel without a single setpoint
    // "****".
    Recall recallEdge(int channel, bool store);
    // Both edges of the channel.
    void recallChannel(int channel, bool store);

    widgets::EntryBox* box(int index) const;

signals:
    // An entry took a value, typed or stepped: what the boxes show is settled.
    void entryCommitted();

private:
    void buildChannelFrame();
    void buildPlsFrame();
    void addChannelEntry(int index, int row, int column);

    std::optional<link::Message> equalSetpoints(int index, long long value) const;
    void committed(int index, long long value);
    void arrowCommitted(int index, long long value);
    void storeSetpoint(int index, long long value);
    bool otherBoxShowsMarker(int index) const;
    bool program(int channel);
    void reportUnprogrammed(const std::string& channelName);
    void showMarkers(int channel, const QString& marker);
    core::ChannelSetpoints recordSetpoints(int channel) const;

    // The PLS Channel box, checked and rounded; nothing when it was refused.
    std::optional<int> plsChannel();
    void recallCommand();
    void clearCommand();
    bool mayEdit() const;

    shell::ShellContext& m_context;
    QPushButton* m_focusSink;
    // An ON division of channel 0 was accepted online; the pulse train goes to the board
    // with the next commit of the OFF division, changed or not.
    bool m_syncOnPending = false;

    QGroupBox* m_channelFrame = nullptr;
    QGroupBox* m_plsFrame = nullptr;
    std::array<QLabel*, 11> m_labels{};            // lblChannel(0..7), (9) "ON", (10) "OFF"
    std::array<widgets::EntryBox*, 24> m_boxes{};  // txtChannel: ON 0-7, OFF 16-23
    std::array<widgets::UpDownArrows*, 24> m_arrows{};
    widgets::EntryBox* m_plsChannel = nullptr;  // txtTmg(1)
    widgets::UpDownArrows* m_plsArrows = nullptr;
    QPushButton* m_recall = nullptr;
    QPushButton* m_clear = nullptr;
};

}  // namespace varnox::screens
