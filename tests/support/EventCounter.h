#pragma once

#include <QEvent>
#include <QHash>
#include <QObject>

namespace varnox::testing {

// Counts the events of one type (paints, relayouts) that the objects it watches receive.
class EventCounter : public QObject {
public:
    explicit EventCounter(QEvent::Type type) : m_type(type) {}

    void watch(QObject* object) { object->installEventFilter(this); }
    int of(QObject* object) const { return m_counts.value(object); }
    void reset() { m_counts.clear(); }
    int total() const {
        int sum = 0;
        for (const int count : m_counts) sum += count;
        return sum;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == m_type) ++m_counts[watched];
        return false;
    }

private:
    QEvent::Type m_type;
    QHash<QObject*, int> m_counts;
};

}  // namespace varnox::testing
