/*
 * Keeps one pacer per application, whose repeating 250 ms timer marks out quarters. pace() shows a
 * text at once and starts the timer when no quarter is running. Otherwise it keeps only the latest
 * text per label until tick() shows them all together. A quarter that ends with nothing waiting
 * stops the timer. Separately, m_values holds the last value paced per label, so that repeated
 * values skip both building the text and queueing it.
 */
#include "PacedText.h"

#include <QCoreApplication>

namespace varnox::widgets {

// It goes with the application, and its timer with the event loop.
TextPacer& TextPacer::instance() {
    // The QPointer goes null if the pacer is deleted with the application, so a later call builds
    // a fresh one.
    static QPointer<TextPacer> pacer;
    if (!pacer) pacer = new TextPacer(QCoreApplication::instance());
    return *pacer;
}

TextPacer::TextPacer(QObject* parent) : QObject(parent) {
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &TextPacer::tick);
}

bool TextPacer::show(QLabel* label, const QString& text, const Alongside& alongside) {
    // Returns false for an unchanged text, so pace() then starts no quarter.
    if (label->text() == text) return false;
    label->setText(text);
    if (alongside) alongside(label);
    return true;
}

bool TextPacer::show(const Waiting& waiting) {
    if (!waiting.makeText) return show(waiting.label, waiting.text, waiting.alongside);
    const QString text = waiting.makeText();
    // An empty made text leaves the label as it is and counts as nothing shown.
    return !text.isEmpty() && show(waiting.label, text, waiting.alongside);
}

bool TextPacer::holdsValue(const QLabel* label, qint64 value) const {
    const auto paced = m_values.constFind(label);
    // The stored QPointer is null once its label is destroyed, so a new label at the same address
    // never matches.
    return paced != m_values.cend() && paced->label == label && paced->value == value;
}

void TextPacer::remember(QLabel* label, qint64 value) {
    m_values.insert(label, {label, value});
    // Dead labels are pruned only past the threshold: 300 entries left afterwards put the next
    // prune at 857.
    if (m_values.size() <= m_valuesPrunedAt) return;
    m_values.removeIf([](const std::pair<const QLabel* const&, PacedValue&>& paced) {
        return paced.second.label.isNull();
    });
    m_valuesPrunedAt = 2 * m_values.size() + 256;
}

// Within a quarter that showed a text, the label's next one waits for its end; the latest wins.
void TextPacer::pace(QLabel* label, Waiting next) {
    if (const auto waiting = m_waiting.find(label); waiting != m_waiting.end()) {
        *waiting = std::move(next);
        return;
    }
    if (m_timer.isActive()) {
        m_waiting.insert(label, std::move(next));
        return;
    }
    if (show(next)) m_timer.start();
}

void TextPacer::showPaced(QLabel* label, const QString& text, Alongside alongside) {
    // A plain text voids the remembered value, so the next paced value is shown even if it equals
    // the old one.
    m_values.remove(label);
    // An unchanged text need not wait.
    if (m_timer.isActive() && !m_waiting.contains(label) && label->text() == text) return;
    pace(label, {label, text, {}, std::move(alongside)});
}

void TextPacer::paceValue(QLabel* label, qint64 value, MakeText makeText, Alongside alongside) {
    pace(label, {label, {}, std::move(makeText), std::move(alongside)});
    remember(label, value);
}

void TextPacer::showNow(QLabel* label, const QString& text, Alongside alongside) {
    m_waiting.remove(label);
    m_values.remove(label);
    show(label, text, alongside);
}

void TextPacer::tick() {
    if (m_waiting.isEmpty()) {
        m_timer.stop();
        return;
    }
    // A text shown may run code that paces another.
    const QHash<const QLabel*, Waiting> waiting = std::exchange(m_waiting, {});
    for (const Waiting& next : waiting) {
        if (next.label) show(next);
    }
    // Restarting begins the next quarter now, after all the waiting texts have been shown.
    m_timer.start();
}

}  // namespace varnox::widgets
