#pragma once

#include <QHash>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <utility>

namespace varnox::widgets {

// A live window reads some values on every pass, several times a second; shown at once, a
// count or a position changes faster than anyone reads it, and every change costs a repaint.
// Paced, such values are shown together at most four times a second, the pace of a panel
// meter's display: a text comes up at once when no paced text was shown in the last quarter of a
// second, and otherwise, with the others that came in that quarter, at its end. What is shown is
// always the last value read.
//
// A text the window sets outright (the dashes of OFFLINE) goes through showNow, which drops a
// text still waiting for that label; a label that is gone by then is left alone.
class TextPacer final : public QObject {
public:
    using Alongside = std::function<void(QLabel*)>;

    static constexpr int intervalMs = 250;

    // The one pacer of the program's windows.
    static TextPacer& instance();

    void showPaced(QLabel* label, const QString& text, Alongside alongside = {});
    void showNow(QLabel* label, const QString& text, Alongside alongside = {});

    // A value read on every pass mostly reads as it did the pass before, and a changing one is
    // read several times before it is shown. Paced by its value, its text is made only when it
    // is shown, and only for a value other than the one last paced for that label (or when the
    // label was given another text since). An empty text leaves the label as it is.
    // `makeText` is kept until the text shows, so it holds what it needs by value.
    using MakeText = std::function<QString()>;
    template <typename Make, typename... Along>
    void showPacedValue(QLabel* label, qint64 value, Make&& makeText, Along&&... alongside) {
        // Checked first, so that a value read as before builds nothing.
        if (holdsValue(label, value)) return;
        paceValue(label, value, MakeText(std::forward<Make>(makeText)),
                  Alongside(std::forward<Along>(alongside)...));
    }

    // The end of a quarter of a second: the texts that waited are shown; with none, the next
    // one is shown at once.
    void tick();
    bool waiting(const QLabel* label) const { return m_waiting.contains(label); }

private:
    explicit TextPacer(QObject* parent);

    struct Waiting {
        QPointer<QLabel> label;
        QString text;
        MakeText makeText;  // when set, stands for the text
        Alongside alongside;
    };

    struct PacedValue {
        QPointer<QLabel> label;  // null once the label is gone, so a new one never matches
        qint64 value = 0;
    };

    // True when the label took a text it did not show before.
    static bool show(QLabel* label, const QString& text, const Alongside& alongside);
    static bool show(const Waiting& waiting);
    void pace(QLabel* label, Waiting next);
    bool holdsValue(const QLabel* label, qint64 value) const;
    void paceValue(QLabel* label, qint64 value, MakeText makeText, Alongside alongside);
    void remember(QLabel* label, qint64 value);

    QTimer m_timer;
    QHash<const QLabel*, Waiting> m_waiting;
    QHash<const QLabel*, PacedValue> m_values;
    qsizetype m_valuesPrunedAt = 256;  // the labels of closed windows go when it grows past
};

// `alongside` runs when the text is shown: a colour that goes with the word.
inline void showPaced(QLabel* label, const QString& text, TextPacer::Alongside alongside = {}) {
    TextPacer::instance().showPaced(label, text, std::move(alongside));
}

template <typename Make, typename... Along>
void showPacedValue(QLabel* label, qint64 value, Make&& makeText, Along&&... alongside) {
    TextPacer::instance().showPacedValue(label, value, std::forward<Make>(makeText),
                                         std::forward<Along>(alongside)...);
}

inline void showNow(QLabel* label, const QString& text, TextPacer::Alongside alongside = {}) {
    TextPacer::instance().showNow(label, text, std::move(alongside));
}

}  // namespace varnox::widgets
