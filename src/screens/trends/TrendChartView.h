#pragma once

#include <QChartView>
#include <QPoint>

class QRubberBand;

namespace varnox::screens {

// The trend's plot, with the time axis moved by hand: the mouse wheel zooms around the
// pointer, dragging with the left button marks a stretch of time to zoom into, dragging with
// the right or middle button pans, and the arrow, plus and minus keys do the same from the
// keyboard. It only asks: its owner decides what time the plot shows, and a request names
// positions as fractions of the plot area's width (0 its left edge, 1 its right).
class TrendChartView : public QChartView {
    Q_OBJECT

public:
    explicit TrendChartView(QChart* chart, QWidget* parent = nullptr);

signals:
    // Show `factor` times the time shown now, keeping the time at `anchor` where it is.
    void zoomAroundRequested(double anchor, double factor);
    // Show the time between the two positions.
    void zoomToRequested(double first, double last);
    // Move the time shown by `fraction` of its width: positive shows later times.
    void panRequested(double fraction);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Drag { None, Zoom, Pan };

    double fractionAt(const QPoint& position) const;
    QRect plotRect() const;
    QRect bandBetween(int x1, int x2) const;

    QRubberBand* m_band = nullptr;
    Drag m_drag = Drag::None;
    QPoint m_pressedAt;
    int m_lastX = 0;
};

}  // namespace varnox::screens
