/*
 * Draws a timing wheel as a dial and maps clicks on it back to channels. dial() works the geometry
 * out afresh from the widget's size on each call, and ringRadius, angleAt, pointOn and channelAt
 * all build on it, so painting and hit-testing always agree. setWheel and setPointer store their
 * value and ask for a repaint only when it differs. paintEvent draws the rings, then, only when
 * the scale factor is positive, the marks, the arcs, the overlap hatching and the pointer, and
 * last the hub text; a left-button release runs channelAt and emits channelClicked.
 */
#include "TimingWheelView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <array>
#include <cmath>
#include <numbers>

namespace varnox::screens {
namespace {

// Colours told apart by most eyes, colour-blind ones included (after Okabe and Ito).
constexpr std::array<QRgb, core::wheelChannels> channelColours{
    0x000000, 0xE69F00, 0x56B4E9, 0x009E73, 0x882255, 0x0072B2, 0xD55E00, 0xCC79A7};
const QColor ringColour(0xE8, 0xE8, 0xE8);
const QColor overlapColour(0xE4, 0x1A, 0x1C);
const QColor pointerColour(0x20, 0x20, 0x20);

constexpr int margin = 6;
// Room outside the rim for the overlap marks and the division numbers.
constexpr double labelRoom = 34;
// The length of the quarter marks (the others are half as long); the outermost ring starts this
// far plus 4 pixels inside the rim.
constexpr double markLength = 10;
// The middle of the dial, left free for the scale factor and the position.
constexpr double hubShare = 0.3;
// Every ninth mark (divisionMarks / 4) is a quarter mark, drawn longer and numbered.
constexpr int divisionMarks = 36;
// A click this close to a window (in pixels along the ring) still selects it: the narrowest
// windows are a division wide.
constexpr double clickSlack = 4;

double toRadians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// How far `position` lies past `start`, going round the turn: 0 up to the scale factor.
double distanceRound(double start, double position, int scaleFactor) {
    const double distance = std::fmod(position - start, scaleFactor);
    return distance < 0 ? distance + scaleFactor : distance;
}

}  // namespace

TimingWheelView::TimingWheelView(QWidget* parent) : QWidget(parent) {
    setObjectName("picTimingWheel");
    setAccessibleName("Limit switch wheel");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMouseTracking(false);
}

// at() throws std::out_of_range for a channel outside 0 to wheelChannels - 1.
QColor TimingWheelView::channelColour(int channel) {
    return QColor::fromRgb(channelColours.at(channel));
}

QSize TimingWheelView::sizeHint() const {
    return {440, 440};
}

QSize TimingWheelView::minimumSizeHint() const {
    return {260, 260};
}

// A wheel with the same scale factor, arcs and warnings changes nothing, so a refresh that works
// out the same wheel costs no repaint.
void TimingWheelView::setWheel(core::TimingWheel wheel) {
    if (wheel.scaleFactor == m_wheel.scaleFactor && wheel.arcs == m_wheel.arcs &&
        wheel.warnings == m_wheel.warnings) {
        return;
    }
    m_wheel = std::move(wheel);
    update();
}

void TimingWheelView::setPointer(std::optional<int> position) {
    if (position == m_pointer) return;
    m_pointer = position;
    update();
}

// ---- geometry --------------------------------------------------------------------------------

TimingWheelView::Dial TimingWheelView::dial() const {
    // Example at 440 by 440: side 428, outer 214 - 34 = 180, and the rings share 180 - 14 - 54 =
    // 112 pixels, split evenly among the channels.
    const double side = std::min(width(), height()) - 2 * margin;
    Dial d;
    d.centre = QPointF(width() / 2.0, height() / 2.0);
    // The 40-pixel floor keeps the rings a positive width however small the widget gets.
    d.outer = std::max(side / 2 - labelRoom, 40.0);
    const double rings = d.outer - markLength - 4 - d.outer * hubShare;
    d.ring = rings / core::wheelChannels;
    return d;
}

// Channel 0 lies outermost, and the radius is the middle of the channel's band.
double TimingWheelView::ringRadius(const Dial& d, int channel) const {
    return d.outer - markLength - 4 - (channel + 0.5) * d.ring;
}

// Position 0 gives 90 degrees (the top) and a quarter of the scale gives 0 (3 o'clock), so
// positions run clockwise; the floor of 1 avoids dividing by zero.
double TimingWheelView::angleAt(double position) const {
    const int scale = std::max(m_wheel.scaleFactor, 1);
    return 90.0 - 360.0 * position / scale;
}

// Screen y grows downwards, so the sine is negated.
QPointF TimingWheelView::pointOn(int channel, double position) const {
    const Dial d = dial();
    const double radius = ringRadius(d, channel);
    const double angle = toRadians(angleAt(position));
    return d.centre + QPointF(radius * std::cos(angle), -radius * std::sin(angle));
}

// Inverts ringRadius. A point in the band between the rim and channel 0 gives a negative channel;
// one in the hub gives wheelChannels or more. Both return before the slack is worked out, so a
// click at the exact centre never divides by a zero distance.
std::optional<int> TimingWheelView::channelAt(QPointF point) const {
    const int scale = m_wheel.scaleFactor;
    if (scale <= 0) return std::nullopt;
    const Dial d = dial();
    const QPointF offset = point - d.centre;
    const double distance = std::hypot(offset.x(), offset.y());
    const int channel =
        static_cast<int>(std::floor((d.outer - markLength - 4 - distance) / d.ring));
    if (channel < 0 || channel >= core::wheelChannels) return std::nullopt;
    const double degrees = std::atan2(-offset.y(), offset.x()) * 180.0 / std::numbers::pi;
    // Turns the mathematical angle back into a position in 0 up to the scale factor: a click
    // straight right of the centre gives 0 degrees, and so a quarter of the scale (90 of 360).
    const double position = distanceRound(0, (90.0 - degrees) * scale / 360.0, scale);
    // Converts clickSlack pixels into divisions at this radius: at 100 pixels with a scale of 360,
    // 4 * 360 / 628 is about 2.3 divisions.
    const double slack = clickSlack * scale / (2 * std::numbers::pi * distance);
    for (const auto& arc : m_wheel.arcsOf(channel)) {
        // The first test takes the window itself and up to the slack past its end; the second
        // takes up to the slack before its start.
        if (distanceRound(arc.start, position, scale) < arc.length + slack ||
            distanceRound(position, arc.start, scale) < slack) {
            return channel;
        }
    }
    return std::nullopt;
}

// ---- painting --------------------------------------------------------------------------------

void TimingWheelView::paintEvent(QPaintEvent*) {
    // Arcs come before the overlap hatching, and the pointer after both, so that each lies on top
    // of the one before.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().base());
    const Dial d = dial();
    drawRings(painter, d);
    if (m_wheel.scaleFactor > 0) {
        drawDivisionMarks(painter, d);
        for (const auto& arc : m_wheel.arcs) {
            QPen pen(channelColour(arc.channel), d.ring * 0.7, Qt::SolidLine, Qt::FlatCap);
            drawArc(painter, d, arc, pen);
        }
        drawWarnings(painter, d);
        drawPointer(painter, d);
    }
    drawCentre(painter, d);
}

void TimingWheelView::drawRings(QPainter& painter, const Dial& d) const {
    painter.setPen(QPen(palette().text().color(), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(d.centre, d.outer, d.outer);
    for (int channel = 0; channel < core::wheelChannels; ++channel) {
        const double radius = ringRadius(d, channel);
        // Each grey track is 0.7 of a ring wide, which leaves a gap between neighbouring rings.
        painter.setPen(QPen(ringColour, d.ring * 0.7));
        painter.drawEllipse(d.centre, radius, radius);
    }
    // Each ring's number, just before 0, in its channel's colour.
    QFont font = painter.font();
    font.setPixelSize(std::clamp(static_cast<int>(d.ring * 0.6), 7, 12));
    font.setBold(true);
    painter.setFont(font);
    for (int channel = 0; channel < core::wheelChannels; ++channel) {
        // The text box ends 4 pixels left of the top of the ring, so the number sits just before
        // position 0.
        const QPointF at(d.centre.x() - 4, d.centre.y() - ringRadius(d, channel));
        const QRectF box(at.x() - d.ring, at.y() - d.ring / 2, d.ring, d.ring);
        painter.setPen(channelColour(channel));
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, QString::number(channel));
    }
}

void TimingWheelView::drawDivisionMarks(QPainter& painter, const Dial& d) const {
    const int scale = m_wheel.scaleFactor;
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(false);
    painter.setFont(font);
    for (int mark = 0; mark < divisionMarks; ++mark) {
        // Quarter marks fall at 0, 9, 18 and 27.
        const bool quarter = mark % (divisionMarks / 4) == 0;
        const double angle = toRadians(angleAt(double(mark) * scale / divisionMarks));
        const QPointF direction(std::cos(angle), -std::sin(angle));
        const double inner = d.outer - (quarter ? markLength : markLength / 2);
        painter.setPen(QPen(palette().text().color(), quarter ? 2 : 1));
        painter.drawLine(d.centre + direction * inner, d.centre + direction * d.outer);
        if (!quarter) continue;
        const QPointF at = d.centre + direction * (d.outer + labelRoom * 0.6);
        const QRectF box(at.x() - 24, at.y() - 8, 48, 16);
        // The label uses integer division: with a scale of 100, mark 9 reads 9 * 100 / 36 = 25.
        painter.drawText(box, Qt::AlignCenter, QString::number(mark * scale / divisionMarks));
    }
}

// QPainter counts angles in sixteenths of a degree, and a negative span runs clockwise like the
// positions: start 0 and length 90 of 360 give 1440 and -1440. Callers reach this only with a
// positive scale factor.
void TimingWheelView::drawArc(QPainter& painter, const Dial& d, const core::TimingArc& arc,
                              const QPen& pen) const {
    const double radius = ringRadius(d, arc.channel);
    const QRectF bounds(d.centre.x() - radius, d.centre.y() - radius, 2 * radius, 2 * radius);
    const double span = -360.0 * arc.length / m_wheel.scaleFactor;
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(bounds, qRound(angleAt(arc.start) * 16), qRound(span * 16));
}

// The divisions two channels share: hatched on both rings and marked outside the rim, so an
// overlap shows wherever the eye is.
void TimingWheelView::drawWarnings(QPainter& painter, const Dial& d) const {
    const QPen hatch(QBrush(overlapColour, Qt::DiagCrossPattern), d.ring * 0.7, Qt::SolidLine,
                     Qt::FlatCap);
    const double markRadius = d.outer + 5;
    const QRectF markBounds(d.centre.x() - markRadius, d.centre.y() - markRadius, 2 * markRadius,
                            2 * markRadius);
    // Only Overlap warnings are drawn; other kinds leave the dial unchanged.
    for (const auto& warning : m_wheel.warnings) {
        if (warning.kind != core::TimingWarning::Kind::Overlap) continue;
        // piece is a copy, so setting its channel to each of the two channels leaves the warning
        // itself as it was.
        for (auto piece : warning.arcs) {
            for (const int channel : {warning.channel, warning.otherChannel}) {
                piece.channel = channel;
                drawArc(painter, d, piece, hatch);
            }
            painter.setPen(QPen(overlapColour, 5, Qt::SolidLine, Qt::FlatCap));
            const double span = -360.0 * piece.length / m_wheel.scaleFactor;
            painter.drawArc(markBounds, qRound(angleAt(piece.start) * 16), qRound(span * 16));
        }
    }
}

void TimingWheelView::drawPointer(QPainter& painter, const Dial& d) const {
    if (!m_pointer) return;
    const double angle = toRadians(angleAt(*m_pointer));
    const QPointF direction(std::cos(angle), -std::sin(angle));
    const QPointF normal(-direction.y(), direction.x());
    // The shaft runs from just inside the hub's edge to 2 pixels past the rim.
    const double hub = d.outer * hubShare - 2;
    painter.setPen(QPen(pointerColour, 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(d.centre + direction * hub, d.centre + direction * (d.outer + 2));
    // A head on the rim pointing inwards.
    QPainterPath head;
    // The head's tip is on the rim and its 12-pixel-wide base lies 12 pixels outside it, so it
    // points inwards.
    const QPointF tip = d.centre + direction * d.outer;
    head.moveTo(tip);
    head.lineTo(tip + direction * 12 + normal * 6);
    head.lineTo(tip + direction * 12 - normal * 6);
    head.closeSubpath();
    painter.fillPath(head, pointerColour);
}

void TimingWheelView::drawCentre(QPainter& painter, const Dial& d) const {
    QFont font = painter.font();
    font.setPixelSize(12);
    font.setBold(false);
    painter.setFont(font);
    painter.setPen(palette().text().color());
    const double hub = d.outer * hubShare;
    const QRectF box(d.centre.x() - hub, d.centre.y() - hub, 2 * hub, 2 * hub);
    QString text = m_wheel.scaleFactor > 0 ? QString("Scale %1").arg(m_wheel.scaleFactor)
                                           : QString("No scale factor");
    if (m_pointer) text += QString("\nPosition %1").arg(*m_pointer);
    painter.drawText(box, Qt::AlignCenter, text);
}

void TimingWheelView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The selection happens on release, not on press, and the event still goes on to QWidget.
        if (const auto channel = channelAt(event->position())) emit channelClicked(*channel);
    }
    QWidget::mouseReleaseEvent(event);
}

}  // namespace varnox::screens
