/*
 * Builds the two stacked arrow buttons and turns each click into a step of one. A step emits
 * pressed first, then starts from the buddy box's number when the box parses as one, or else from
 * the stored value. It adds the delta, clamps the result to the range, writes it back into any
 * buddy, and emits changed. setRange and setValue keep the stored value inside [minimum, maximum].
 */
#include "UpDownArrows.h"

#include "NumberText.h"

#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>

namespace varnox::widgets {
namespace {

// The box's number rounded to a whole one (halves to the even neighbour), if it holds one.
std::optional<long long> boxNumber(const QLineEdit* box) {
    if (box == nullptr) return std::nullopt;
    return wholeValue(box->text());
}

QToolButton* arrowButton(QWidget* parent, const char* name, Qt::ArrowType arrow) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    // Pressing an arrow leaves the focus (and the box's own check) where it is.
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return button;
}

}  // namespace

UpDownArrows::UpDownArrows(QWidget* parent) : QWidget(parent) {
    m_up = arrowButton(this, "up", Qt::UpArrow);
    m_down = arrowButton(this, "down", Qt::DownArrow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    connect(m_up, &QToolButton::clicked, this, [this] { stepUp(); });
    connect(m_down, &QToolButton::clicked, this, [this] { stepDown(); });
}

void UpDownArrows::setRange(int minimum, int maximum) {
    // Reversed bounds are swapped, so setRange(10, 2) gives the range 2 to 10.
    m_minimum = std::min(minimum, maximum);
    m_maximum = std::max(minimum, maximum);
    m_value = std::clamp(m_value, m_minimum, m_maximum);
}

void UpDownArrows::setBuddy(QLineEdit* box) {
    m_buddy = box;
}

void UpDownArrows::setValue(int value) {
    m_value = std::clamp(value, m_minimum, m_maximum);
}

void UpDownArrows::step(int delta) {
    emit pressed(delta);
    // The box wins over the stored value, so a number typed by hand is stepped from. With range 0
    // to 100 and the box holding "250", an up press gives 251, clamped to 100. With the box
    // holding "abc" and the stored value 7, it gives 8.
    const long long current = boxNumber(m_buddy).value_or(m_value);
    // The sum and clamp are done in long long, so a box number far beyond int is clamped before
    // the cast.
    m_value = static_cast<int>(std::clamp<long long>(current + delta, m_minimum, m_maximum));
    if (m_buddy != nullptr) m_buddy->setText(QString::number(m_value));
    emit changed(m_value);
}

}  // namespace varnox::widgets
