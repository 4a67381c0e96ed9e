#include "SteadyLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLayout>
#include <QResizeEvent>
#include <QSet>

namespace varnox::widgets {
namespace {

const char* const steadyProperty = "varnoxHoldSteady";

// A new text repaints the label alone, not the frame or group box behind it.
void makeOpaque(QLabel* label) {
    label->setAutoFillBackground(true);
}

bool digitsShareOneWidth(const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal zero = metrics.horizontalAdvance(u'0');
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
        if (metrics.horizontalAdvance(QChar(digit)) != zero) return false;
    }
    return true;
}

// Stands in the layout for its label, with the label's size hints and visibility. It has no
// name of its own: it is no control, and windows and tests find the label as before.
// While shown, the hints only grow: a value that goes 99, 100, 99 sets the width once, rather
// than relaying the window out each time (a position going round, a count reset). Measuring a
// text costs a text layout, so a text measured since the label was shown is not measured
// again, nor one that differs from it only where a digit stands in place of another, when the
// font's digits all have one width (the figures of user interface fonts).
class LabelHolder final : public QWidget {
public:
    explicit LabelHolder(QLabel* label) : m_label(label) {
        setSizePolicy(label->sizePolicy());
        setMinimumSize(label->minimumSize());
        setMaximumSize(label->maximumSize());
        measure(Hints::Exact);
        label->installEventFilter(this);
    }

    // A label in no layout yet goes into the holder as it is.
    void take() {
        m_label->setParent(this);
        m_label->move(0, 0);
    }

    void take(QLayout* layout) {
        const bool hidden =
            m_label->isHidden() && m_label->testAttribute(Qt::WA_WState_ExplicitShowHide);
        // The layout hands back the label's old item; it is ours to delete.
        delete layout->replaceWidget(m_label, this);
        m_label->setParent(this);
        m_label->setGeometry(rect());
        m_label->setVisible(!hidden);
        setVisible(!hidden);
    }

    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return m_minimumHint; }

protected:
    bool event(QEvent* event) override {
        // The label's text changed: relay out only if its hints grew. Shown, the label may
        // have taken a style that changes them, so they are measured afresh.
        if (event->type() == QEvent::LayoutRequest) {
            measure(Hints::Grow);
            return true;
        }
        if (event->type() == QEvent::Show) measure(Hints::Exact);
        return QWidget::event(event);
    }

    void resizeEvent(QResizeEvent* event) override {
        m_label->setGeometry(QRect(QPoint(0, 0), event->size()));
    }

    // A label hidden or shown by its window takes its place in the layout with it; a new font
    // is measured afresh.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_label) {
            if (event->type() == QEvent::ShowToParent) setVisible(true);
            if (event->type() == QEvent::HideToParent) setVisible(false);
            if (event->type() == QEvent::FontChange) measure(Hints::Exact);
        }
        return false;
    }

private:
    enum class Hints { Exact, Grow };

    void measure(Hints hints) {
        if (hints == Hints::Exact) {
            m_digitsShareOneWidth = digitsShareOneWidth(m_label->font());
            m_measuredShapes.clear();
        }
        // A state flipping between two words, or a count, is measured once for each shape.
        const QString shape = shapeOf(m_label->text());
        if (m_measuredShapes.contains(shape)) return;
        if (m_measuredShapes.size() >= maxRememberedShapes) m_measuredShapes.clear();
        m_measuredShapes.insert(shape);
        QSize hint = m_label->sizeHint();
        QSize minimumHint = m_label->minimumSizeHint();
        if (hints == Hints::Grow) {
            hint = hint.expandedTo(m_hint);
            minimumHint = minimumHint.expandedTo(m_minimumHint);
        }
        if (hint == m_hint && minimumHint == m_minimumHint) return;
        m_hint = hint;
        m_minimumHint = minimumHint;
        updateGeometry();
    }

    // As wide as the text in the label's font: with digits of one width, the text with every
    // digit a zero.
    QString shapeOf(QString text) const {
        if (!m_digitsShareOneWidth) return text;
        for (QChar& c : text) {
            if (c > u'0' && c <= u'9') c = u'0';
        }
        return text;
    }

    // Enough for the few texts a label takes in turn; a label showing ever new words starts
    // its memory afresh rather than growing it.
    static constexpr qsizetype maxRememberedShapes = 16;

    QLabel* m_label;
    QSize m_hint;
    QSize m_minimumHint;
    QSet<QString> m_measuredShapes;
    bool m_digitsShareOneWidth = false;
};

// The layout under `layout` (itself included) that holds `widget`, if any.
QLayout* layoutHolding(QLayout* layout, QWidget* widget) {
    if (layout == nullptr) return nullptr;
    if (layout->indexOf(widget) >= 0) return layout;
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayout* found = layoutHolding(layout->itemAt(i)->layout(), widget)) return found;
    }
    return nullptr;
}

}  // namespace

void markSteady(QLabel* label) {
    makeOpaque(label);
    label->setProperty(steadyProperty, true);
}

void holdMarkedLabelsSteady(QWidget* window) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->property(steadyProperty).toBool() || label->wordWrap()) continue;
        QWidget* parent = label->parentWidget();
        QLayout* layout = parent != nullptr ? layoutHolding(parent->layout(), label) : nullptr;
        if (layout == nullptr) continue;
        label->setProperty(steadyProperty, false);
        auto* holder = new LabelHolder(label);
        holder->take(layout);
    }
}

QWidget* holdSteady(QLabel* label) {
    makeOpaque(label);
    auto* holder = new LabelHolder(label);
    holder->take();
    return holder;
}

}  // namespace varnox::widgets
