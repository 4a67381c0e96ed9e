#include "SteadyLabel.h"

#include <QEvent>
#include <QLayout>
#include <QResizeEvent>

namespace varnox::widgets {
namespace {

const char* const steadyProperty = "varnoxHoldSteady";

// Stands in the layout for its label, with the label's size hints and visibility. It has no
// name of its own: it is no control, and windows and tests find the label as before.
class LabelHolder final : public QWidget {
public:
    explicit LabelHolder(QLabel* label) : m_label(label) {
        setSizePolicy(label->sizePolicy());
        setMinimumSize(label->minimumSize());
        setMaximumSize(label->maximumSize());
        m_hint = label->sizeHint();
        m_minimumHint = label->minimumSizeHint();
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
        // The label's text changed: relay out only if its hints did. Shown, the label may have
        // taken a style that changes them.
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) {
            const QSize hint = m_label->sizeHint();
            const QSize minimumHint = m_label->minimumSizeHint();
            if (hint != m_hint || minimumHint != m_minimumHint) {
                m_hint = hint;
                m_minimumHint = minimumHint;
                updateGeometry();
            }
            if (event->type() == QEvent::LayoutRequest) return true;
        }
        return QWidget::event(event);
    }

    void resizeEvent(QResizeEvent* event) override {
        m_label->setGeometry(QRect(QPoint(0, 0), event->size()));
    }

    // A label hidden or shown by its window takes its place in the layout with it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_label) {
            if (event->type() == QEvent::ShowToParent) setVisible(true);
            if (event->type() == QEvent::HideToParent) setVisible(false);
        }
        return false;
    }

private:
    QLabel* m_label;
    QSize m_hint;
    QSize m_minimumHint;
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
    auto* holder = new LabelHolder(label);
    holder->take();
    return holder;
}

}  // namespace varnox::widgets
