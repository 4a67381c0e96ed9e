#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

#include "core/TimingWheel.h"

class QPainter;
class QPen;

namespace varnox::screens {

// The limit switch as a dial: one turn of the resolver, 0 at the top and the divisions
// running clockwise to the scale factor, each channel on a ring of its own in its own colour
// (channel 0 outermost, its pulses like the teeth of a gear), the divisions two channels
// share hatched in red on both rings and marked outside the dial, and the resolver's
// position as a pointer when there is one. Clicking a channel's window names the channel.
class TimingWheelView : public QWidget {
    Q_OBJECT

public:
    explicit TimingWheelView(QWidget* parent = nullptr);

    // The channel's colour, the same on the dial and in the legend.
    static QColor channelColour(int channel);

    void setWheel(core::TimingWheel wheel);
    // The resolver's position, or none (offline, or not read yet).
    void setPointer(std::optional<int> position);

    const core::TimingWheel& wheel() const { return m_wheel; }
    std::optional<int> pointer() const { return m_pointer; }

    // The point on the channel's ring at `position` (in divisions): where a click selects
    // the channel's window there.
    QPointF pointOn(int channel, double position) const;
    // The channel whose window lies under `point`, if any.
    std::optional<int> channelAt(QPointF point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void channelClicked(int channel);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The dial's geometry for the present size.
    struct Dial {
        QPointF centre;
        double outer = 0;  // the rim, where the division marks stand
        double ring = 0;   // the width of one channel's ring
    };
    Dial dial() const;
    double ringRadius(const Dial& dial, int channel) const;
    // Degrees as Qt counts them (counter-clockwise from 3 o'clock) at a position.
    double angleAt(double position) const;

    void drawDivisionMarks(QPainter& painter, const Dial& dial) const;
    void drawRings(QPainter& painter, const Dial& dial) const;
    void drawArc(QPainter& painter, const Dial& dial, const core::TimingArc& arc,
                 const QPen& pen) const;
    void drawWarnings(QPainter& painter, const Dial& dial) const;
    void drawPointer(QPainter& painter, const Dial& dial) const;
    void drawCentre(QPainter& painter, const Dial& dial) const;

    core::TimingWheel m_wheel;
    std::optional<int> m_pointer;
};

}  // namespace varnox::screens
