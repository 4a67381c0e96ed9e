#include "EntryBox.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <algorithm>

#include "NumberText.h"
#include "UpDownArrows.h"
#include "WindowPlacement.h"

namespace varnox::widgets {
namespace {

constexpr double maxVolts = 1200.0;
constexpr double maxRawGain = 255.0;
const QColor lockedText(Qt::blue);
const QColor lockedBase(0xC0, 0xC0, 0xC0);

}  // namespace

bool leavesForAnotherControl(Qt::FocusReason reason) {
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
           reason != Qt::MenuBarFocusReason;
}

bool commitEditInProgress(QWidget* window) {
    for (EntryBox* entry : window->findChildren<EntryBox*>()) {
        if (entry->isEditing()) return entry->commitEdit();
    }
    return true;
}

link::Message rangeMessage(int minimum, int maximum, const QString& title) {
    return {"Only a Number Between " + std::to_string(minimum) + " and " + std::to_string(maximum) +
                " can be Entered",
            title.toStdString(), link::Icon::Information, link::Buttons::Ok};
}

EntryBox::EntryBox(Settings settings, link::Prompter& prompter, QWidget* parent)
    : QLineEdit(parent), m_settings(std::move(settings)), m_prompter(prompter) {
    setAlignment(Qt::AlignCenter);
    if (m_settings.readOnly) setLocked(true);
    setText(textFor(0));
}

void EntryBox::setArrows(UpDownArrows* arrows) {
    m_arrows = arrows;
    if (arrows == nullptr) return;
    // The entry steps its own value: arrows that also stepped the box would step twice.
    arrows->setBuddy(nullptr);
    arrows->setRange(m_settings.minimum, m_settings.maximum);
    arrows->setVisible(!m_locked);
    connect(arrows, &UpDownArrows::pressed, this, &EntryBox::stepByArrow);
}

QString EntryBox::textFor(long long value) const {
    switch (m_settings.form) {
        case EntryForm::SignedOffset:
            return (value < 0 ? "-" : "+") + QString::number(std::llabs(value));
        case EntryForm::GainVolts:
            return QString::number(roundHalfEven(value * maxVolts / maxRawGain));
        case EntryForm::Plain:
            break;
    }
    if (value >= 0) return QString::number(value).rightJustified(m_settings.minimumDigits, '0');
    return QString::number(value);
}

std::optional<long long> EntryBox::typedValue() const {
    const auto number = numericValue(text());
    if (!number) return std::nullopt;
    if (m_settings.form == EntryForm::GainVolts) {
        return roundHalfEven(*number * maxRawGain / maxVolts);
    }
    return wholeValue(text());
}

bool EntryBox::inRange(long long value) const {
    return value >= m_settings.minimum && value <= m_settings.maximum;
}

void EntryBox::showValue(long long value) {
    if (m_editing) return;
    m_value = value;
    // A live entry mostly reads as before: the text made for this value is still in the box.
    if (m_textMadeFor == value && !m_madeText.isNull() && text() == m_madeText) return;
    m_textMadeFor = value;
    m_madeText = textFor(value);
    if (text() != m_madeText) setText(m_madeText);
}

void EntryBox::showOffset(long long magnitude, long long sign) {
    if (m_editing) return;
    m_value = sign > 0 ? -magnitude : magnitude;
    const QString shown = signedText(sign, QString::number(magnitude));
    if (text() != shown) setText(shown);
}

void EntryBox::showMarker(const QString& marker) {
    if (m_editing) return;
    m_value = 0;
    if (text() != marker) setText(marker);
}

void EntryBox::endEditing() {
    m_editing = false;
    m_escapePending = false;
}

void EntryBox::setLocked(bool locked) {
    m_locked = locked || m_settings.readOnly;
    setReadOnly(m_locked);
    setFocusPolicy(m_locked ? Qt::ClickFocus : Qt::StrongFocus);
    QPalette colours = QApplication::palette(this);
    // Only the enabled look changes: a disabled locked entry is greyed like its screen.
    if (m_locked) {
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            colours.setColor(group, QPalette::Text, lockedText);
            colours.setColor(group, QPalette::Base, lockedBase);
        }
    }
    setPalette(colours);
    if (m_arrows) m_arrows->setVisible(!m_locked);
}

// ---- editing -----------------------------------------------------------------------------

void EntryBox::beginEdit() {
    if (m_settings.leadingNumberOnFocus && !m_locked) setText(leadingNumberText(text()));
    SelectAllText(this);
    markEditing(text());
}

// Saves the value to go back to. A locked entry only shows values; it must go on following
// the refresh.
void EntryBox::markEditing(const QString& shownBefore) {
    if (m_locked) return;
    m_editing = true;
    m_escapePending = false;
    m_savedText = shownBefore;
    m_savedValue = m_value;
}

void EntryBox::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (m_checking) return;
    // Back from a box, a menu or another window: the edit goes on with its saved value.
    if (m_editing && !leavesForAnotherControl(event->reason())) return;
    beginEdit();
}

// A click inside an entry under edit selects its text again but keeps the value from before
// the edit as the one Escape brings back.
void EntryBox::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (!m_editing) {
        beginEdit();
        return;
    }
    m_escapePending = false;
    SelectAllText(this);
}

// The window's menu shortcuts win over the line edit's own keys: Ctrl+X runs the menu's
// command, not Cut.
bool EntryBox::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (const QAction* action : window()->findChildren<QAction*>()) {
            if (action->isEnabled() && action->shortcut() == pressed) {
                event->ignore();
                return true;
            }
        }
    }
    return QLineEdit::event(event);
}

void EntryBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_escapePending = false;
            focusNextChild();
            return;
        case Qt::Key_Escape:
            if (!m_editing) markEditing(text());
            escape();
            return;
        default:
            typeKey(event);
    }
}

// A command that ended the edit may leave the focus in the entry (its buttons take none):
// the first key that changes the text then begins a new edit, to be checked on leaving.
void EntryBox::typeKey(QKeyEvent* event) {
    m_escapePending = false;
    const QString before = text();
    QLineEdit::keyPressEvent(event);
    if (!m_editing && text() != before) markEditing(before);
}

// A locked entry saved nothing: it keeps showing the refresh's value. A marker that stood
// for no value comes back as the value it read as.
void EntryBox::restoreSavedValue() {
    if (m_locked) return;
    const bool savedNumber = numericValue(m_savedText).has_value();
    if (m_settings.form == EntryForm::Plain &&
        (savedNumber || (!m_settings.keptText.isEmpty() && m_savedText == m_settings.keptText))) {
        setText(m_savedText);
    } else {
        m_value = m_savedValue;
        setText(textFor(m_savedValue));
    }
}

// Restores the value from before the edit; the second Escape in a row gives up the focus.
void EntryBox::escape() {
    restoreSavedValue();
    if (m_escapePending) {
        endEditing();
        moveFocusToSink();
    } else {
        m_escapePending = true;
        SelectAllText(this);
    }
}

void EntryBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // No edit to check: it was given up (Escape twice, an arrow, the window unloaded).
    if (m_checking || !m_editing || !leavesForAnotherControl(event->reason())) return;
    QWidget* next = QApplication::focusWidget();
    // The focus sink takes the focus without a check: the edit is given up, and the
    // refresh shows the board's value again.
    if (next != nullptr && next->property(focusSinkProperty).toBool()) {
        endEditing();
        return;
    }
    // The focus goes back to an entry that refused its value: as if it had never left it.
    if (const auto* refusing = qobject_cast<EntryBox*>(next); refusing && refusing->m_checking) {
        endEditing();
        return;
    }
    leave();
}

bool EntryBox::commitEdit() {
    return !m_editing || leave();
}

bool EntryBox::checkShownValue() {
    if (m_editing) return leave();
    if (m_locked || typedInRange() || isKeptText()) return true;
    m_savedText = textFor(m_value);
    m_savedValue = m_value;
    refuse(rangeMessage(m_settings.minimum, m_settings.maximum, m_settings.rangeTitle));
    return false;
}

bool EntryBox::typedInRange() const {
    const auto typed = typedValue();
    if (!typed || !inRange(*typed)) return false;
    if (!m_settings.rangeAsTyped) return true;
    const double asTyped = *numericValue(text());
    return asTyped >= m_settings.minimum && asTyped <= m_settings.maximum;
}

bool EntryBox::leave() {
    if (m_locked) return true;
    if (isKeptText()) {
        endEditing();
        return true;
    }
    if (!typedInRange()) {
        refuse(rangeMessage(m_settings.minimum, m_settings.maximum, m_settings.rangeTitle));
        return false;
    }
    const long long typed = *typedValue();
    if (m_check) {
        if (const auto refusal = m_check(typed)) {
            refuse(*refusal);
            return false;
        }
    }
    endEditing();
    commitValue(typed);
    return true;
}

// The entry keeps the focus with its value from before the edit.
void EntryBox::refuse(const link::Message& message) {
    m_checking = true;
    m_prompter.ask(message);
    escape();
    if (isEnabled() && isVisible()) {
        setFocus(Qt::OtherFocusReason);
        SelectAllText(this);
    }
    m_checking = false;
}

void EntryBox::stepByArrow(int delta) {
    if (m_locked) return;
    const auto typed = typedValue();
    const long long current = typed && inRange(*typed) ? *typed : m_value;
    const long long stepped =
        std::clamp<long long>(current + delta, m_settings.minimum, m_settings.maximum);
    // At the end of the range a press changes nothing, so it sends nothing either.
    if (stepped == current) return;
    endEditing();
    moveFocusToSink();
    if (!m_arrowCommit) {
        commitValue(stepped);
        return;
    }
    m_value = stepped;
    setText(textFor(stepped));
    m_arrowCommit(stepped);
}

void EntryBox::commitValue(long long value) {
    m_value = value;
    setText(textFor(value));
    if (m_commit) m_commit(value);
}

void EntryBox::moveFocusToSink() {
    if (m_focusSink) m_focusSink->setFocus(Qt::OtherFocusReason);
}

QPushButton* createFocusSink(QWidget* parent) {
    auto* sink = new QPushButton("-", parent);
    sink->setObjectName("cmdDefault");
    sink->setProperty(focusSinkProperty, true);
    sink->setFixedSize(0, 0);
    sink->setFocusPolicy(Qt::ClickFocus);
    sink->setFlat(true);
    sink->setAutoDefault(false);
    return sink;
}

}  // namespace varnox::widgets
