#pragma once

#include <QLabel>
#include <array>

#include "BoardWindow.h"

class QGroupBox;

namespace varnox::screens {

// "I/O Status": the R6800's lamp current inputs, analog values and resolver, the sixteen
// timing channels and the sixteen points of the I/O slots Slot0-0 and Slot0-2, live from the
// board while ONLINE (cable on the PROG PORT); greyed with every value "-" while OFFLINE.
// Read-only: it writes nothing to the board.
class frmDisplayIO : public BoardWindow {
    Q_OBJECT

public:
    static constexpr int R6800Count = 11;
    static constexpr int PointCount = 16;
    // The items of the online pass, numbered from 1.
    static constexpr int PassItemCount = 14;

    explicit frmDisplayIO(shell::ShellContext& context, QWidget* parent = nullptr);

protected:
    void enableOnline() override;
    void showOffline() override;
    void offlinePass() override {}
    int firstPassItem() const override { return 1; }
    int lastPassItem() const override { return PassItemCount; }
    bool readPassItem(int item) override;

private:
    using PointLabels = std::array<QLabel*, PointCount>;

    void buildControls();
    QGroupBox* r6800Frame();
    QGroupBox* pointFrame(int frame, const QString& caption, const QString& name,
                          PointLabels& names, PointLabels& states);
    void setControlsEnabled(bool enabled);
    // Every value shows "-", the two-state points in blue.
    void showDashes();
    static void showTwoState(QLabel* label, bool on);
    static void showBits(PointLabels& states, long long value);

    std::array<QGroupBox*, 4> fraBMIO{};
    std::array<QLabel*, R6800Count> lblr6810{};
    std::array<QLabel*, R6800Count> lblr6810State{};
    PointLabels lblTmgChannel{};
    PointLabels lblTmgChannelState{};
    PointLabels lblSlot00{};
    PointLabels lblSlot00State{};
    PointLabels lblSlot02{};
    PointLabels lblSlot02State{};
};

}  // namespace varnox::screens
