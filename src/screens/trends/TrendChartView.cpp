/*
 * Turns wheel, drag and key input on a chart into signals, each given as a fraction of the plot's
 * width, and leaves changing the axes to whatever is connected to them. A press chooses the drag
 * by button: the left button stretches this widget's own rubber band, which spans the plot's full
 * height, and the right or middle button pans. Each move either resizes the band or emits the step
 * of the pan since the last move, and the release ends the drag.
 */
#include "TrendChartView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

namespace varnox::screens {
namespace {

// One notch of the wheel shows a fifth less (or a quarter more) time.
constexpr double zoomPerNotch = 0.8;
// Qt reports 120 units of angleDelta for one notch of a standard wheel; 240 makes two notches and
// a factor of 0.8 squared, 0.64.
constexpr double notch = 120.0;
// A key press pans by a tenth of the plot's width.
constexpr double keyPan = 0.1;
// A drag shorter than this is a click, not a stretch to zoom into.
constexpr int smallestZoomDrag = 4;

}  // namespace

TrendChartView::TrendChartView(QChart* chart, QWidget* parent) : QChartView(chart, parent) {
    setRenderHint(QPainter::Antialiasing);
    setFocusPolicy(Qt::StrongFocus);
    setRubberBand(QChartView::NoRubberBand);
    m_band = new QRubberBand(QRubberBand::Rectangle, this);
    m_band->setObjectName("bndTrendZoom");
}

// Maps the plot area from chart coordinates through the scene into the view's pixels.
QRect TrendChartView::plotRect() const {
    return mapFromScene(chart()->mapToScene(chart()->plotArea())).boundingRect();
}

// Example: with the plot's left edge at 50 and a width of 400, x = 150 gives 0.25. A plot with no
// width gives the middle.
double TrendChartView::fractionAt(const QPoint& position) const {
    const QRect plot = plotRect();
    if (plot.width() <= 0) return 0.5;
    return std::clamp(double(position.x() - plot.left()) / plot.width(), 0.0, 1.0);
}

QRect TrendChartView::bandBetween(int x1, int x2) const {
    const QRect plot = plotRect();
    const int left = std::clamp(std::min(x1, x2), plot.left(), plot.right());
    const int right = std::clamp(std::max(x1, x2), plot.left(), plot.right());
    return QRect(left, plot.top(), right - left, plot.height());
}

// Only the vertical turn counts; a purely horizontal scroll is ignored and left unaccepted.
// Turning away from the user gives a factor below 1, and 0.8 to the power -1 is the 1.25 used for
// a notch towards the user.
void TrendChartView::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / notch;
    if (notches == 0) return;
    emit zoomAroundRequested(fractionAt(event->position().toPoint()),
                             std::pow(zoomPerNotch, notches));
    event->accept();
}

// The press point is kept for every button, but only the left, right and middle buttons start a
// drag.
void TrendChartView::mousePressEvent(QMouseEvent* event) {
    m_pressedAt = event->position().toPoint();
    m_lastX = m_pressedAt.x();
    if (event->button() == Qt::LeftButton) {
        m_drag = Drag::Zoom;
        m_band->setGeometry(bandBetween(m_lastX, m_lastX));
        m_band->show();
    } else if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        m_drag = Drag::Pan;
    } else {
        QChartView::mousePressEvent(event);
        return;
    }
    event->accept();
}

void TrendChartView::mouseMoveEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    switch (m_drag) {
        case Drag::Zoom:
            m_band->setGeometry(bandBetween(m_pressedAt.x(), x));
            break;
        case Drag::Pan: {
            // Moving 40 pixels right across a 400-pixel plot emits -0.1; m_lastX makes each signal
            // cover only the step since the last move.
            const int width = std::max(1, plotRect().width());
            // Dragging to the right brings earlier times into view.
            emit panRequested(double(m_lastX - x) / width);
            m_lastX = x;
            break;
        }
        case Drag::None:
            QChartView::mouseMoveEvent(event);
            return;
    }
    event->accept();
}

void TrendChartView::mouseReleaseEvent(QMouseEvent* event) {
    // The drag is cleared before anything else, so a release without a drag goes on to the base
    // class.
    const Drag drag = std::exchange(m_drag, Drag::None);
    if (drag == Drag::None) {
        QChartView::mouseReleaseEvent(event);
        return;
    }
    m_band->hide();
    const int x = event->position().toPoint().x();
    if (drag == Drag::Zoom && std::abs(x - m_pressedAt.x()) >= smallestZoomDrag) {
        const double first = fractionAt(m_pressedAt);
        const double last = fractionAt(event->position().toPoint());
        // Both ends can clamp to the same edge of the plot and give equal fractions, in which case
        // no zoom is asked for.
        if (first != last) emit zoomToRequested(std::min(first, last), std::max(first, last));
    }
    event->accept();
}

void TrendChartView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
            emit panRequested(-keyPan);
            break;
        case Qt::Key_Right:
            emit panRequested(keyPan);
            break;
        // Keyboard zooms are centred on the middle of the plot, one wheel notch at a time.
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            emit zoomAroundRequested(0.5, zoomPerNotch);
            break;
        case Qt::Key_Minus:
            emit zoomAroundRequested(0.5, 1 / zoomPerNotch);
            break;
        default:
            QChartView::keyPressEvent(event);
            return;
    }
    event->accept();
}

}  // namespace varnox::screens
