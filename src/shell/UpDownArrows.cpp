/*
 * Holds a range, a buddy line edit and a value set from outside; the setters only store them, and
 * step leaves all three as they are.
 */
#include "UpDownArrows.h"

namespace varnox::shell {

UpDownArrows::UpDownArrows(QWidget* parent) : QWidget(parent) {}
void UpDownArrows::setRange(int minimum, int maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
}
void UpDownArrows::setBuddy(QLineEdit* box) {
    m_buddy = box;
}
void UpDownArrows::setValue(int value) {
    m_value = value;
}
void UpDownArrows::step(int) {}

}  // namespace varnox::shell
