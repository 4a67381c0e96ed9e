#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace varnox::widgets {

// Up and down arrows beside a text box: each press steps the box's number by exactly 1
// within the range and writes it back into the box. Typing in the box is not filtered;
// the arrows only read the box when it holds a number.
class UpDownArrows : public QWidget {
    Q_OBJECT

public:
    explicit UpDownArrows(QWidget* parent = nullptr);

    void setRange(int minimum, int maximum);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    void setBuddy(QLineEdit* box);
    QLineEdit* buddy() const { return m_buddy; }
    int value() const { return m_value; }
    void setValue(int value);

    void stepUp() { step(+1); }
    void stepDown() { step(-1); }

signals:
    // Each arrow press, before anything is stepped: +1 up, -1 down. Windows whose arrows
    // step a value of their own (or send a pulse) act on this and leave the buddy unset.
    void pressed(int delta);
    // After each arrow press, with the value now in the box.
    void changed(int value);

private:
    void step(int delta);

    QLineEdit* m_buddy = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_value = 0;
};

}  // namespace varnox::widgets
