#pragma once

#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <optional>

#include "UpDownArrows.h"
#include "link/Prompter.h"

class QPushButton;

namespace varnox::widgets {

// How an entry shows its value and reads what is typed.
enum class EntryForm {
    Plain,         // the value as decimal text
    SignedOffset,  // "+12" or "-12"; the value is the signed number
    GainVolts,     // volts = raw x 1200 / 255; the value is the raw gain 0-255
};

// An editable value of a live window. Focus or a click selects the whole text and marks the
// entry as being edited, so the window's refresh leaves it alone; typing is not filtered;
// Enter moves on like Tab; Escape restores the value from before the edit, and a second
// Escape moves the focus to the window's focus sink. Leaving the entry checks the value
// against the range of its up-down arrows, refusing it with the range message, or commits
// it. Each arrow press steps the value by exactly 1 within the range and commits it; at the end
// of the range a press does nothing.
class EntryBox : public QLineEdit {
    Q_OBJECT

public:
    struct Settings {
        EntryForm form = EntryForm::Plain;
        int minimum = 0;  // range of the value (the raw gain for gain entries)
        int maximum = 0;
        QString rangeTitle;     // title of the range message
        bool readOnly = false;  // shown only: no arrows, never checked or committed
        // The range applies to the number as typed, before it is rounded (359.4 is out of
        // 0-359).
        bool rangeAsTyped = false;
        // A text that may be left as it is, neither checked nor committed ("****").
        QString keptText;
        // When the edit begins the text is cut to the number it begins with ("5" of "5x").
        bool leadingNumberOnFocus = false;
        // Plain values are shown with leading zeros to at least this many digits ("05").
        int minimumDigits = 0;
    };
    using Commit = std::function<void(long long value)>;
    // A further check of a value inside the range: the message that refuses it, or nothing.
    using Check = std::function<std::optional<link::Message>(long long value)>;

    EntryBox(Settings settings, link::Prompter& prompter, QWidget* parent = nullptr);

    void setArrows(UpDownArrows* arrows);
    UpDownArrows* arrows() const { return m_arrows; }
    // The button that takes the focus without the entry being checked.
    void setFocusSink(QWidget* sink) { m_focusSink = sink; }
    void setCommit(Commit commit) { m_commit = std::move(commit); }
    // Arrow presses commit through this action instead, when one is given.
    void setArrowCommit(Commit commit) { m_arrowCommit = std::move(commit); }
    void setCheck(Check check) { m_check = std::move(check); }

    // The refresh's values; ignored while the user edits the entry.
    void showValue(long long value);
    // An offset shown from its magnitude and sign cell ("-" when the sign is above 0).
    void showOffset(long long magnitude, long long sign);
    // A text that stands for no value ("-", "---"); the entry's value reads 0 meanwhile.
    void showMarker(const QString& marker);

    long long value() const { return m_value; }
    // The value the entry held when the edit in progress (or the last one) began.
    long long savedValue() const { return m_savedValue; }
    bool isEditing() const { return m_editing; }
    // Forgets an edit in progress (the window was re-enabled or unloaded).
    void endEditing();
    // Ends an edit in progress as leaving the entry would: the typed value is checked and
    // committed, or refused with the range message (the entry then keeps the focus and its
    // value from before the edit). False when it was refused.
    bool commitEdit();
    // Checks what the entry shows, edited or not, as leaving it would; a refused text gives
    // the range message and the entry's value is shown again. False when it was refused.
    bool checkShownValue();
    // Locked entries are shown blue on light grey, out of the tab order, without arrows.
    void setLocked(bool locked);
    bool isLocked() const { return m_locked; }
    const Settings& settings() const { return m_settings; }

    // The typed text as a value of this entry's form, rounded; nothing when it is no number.
    std::optional<long long> typedValue() const;
    // The text this entry's form gives a value.
    QString textFor(long long value) const;

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void beginEdit();
    void markEditing(const QString& shownBefore);
    void typeKey(QKeyEvent* event);
    void escape();
    void restoreSavedValue();
    bool leave();
    void refuse(const link::Message& message);
    bool typedInRange() const;
    bool isKeptText() const {
        return !m_settings.keptText.isEmpty() && text() == m_settings.keptText;
    }
    void stepByArrow(int delta);
    void commitValue(long long value);
    void moveFocusToSink();
    bool inRange(long long value) const;

    Settings m_settings;
    link::Prompter& m_prompter;
    QPointer<UpDownArrows> m_arrows;
    QPointer<QWidget> m_focusSink;
    Commit m_commit;
    Commit m_arrowCommit;
    Check m_check;
    long long m_value = 0;
    // The text showValue last made, and the value it was made for.
    QString m_madeText;
    long long m_textMadeFor = 0;
    bool m_editing = false;
    bool m_escapePending = false;
    bool m_locked = false;
    bool m_checking = false;
    QString m_savedText;
    long long m_savedValue = 0;
};

// Whether the focus left for another control of the window: a box, a menu or another
// window taking it is no end of an edit.
bool leavesForAnotherControl(Qt::FocusReason reason);

// Commits the edit in progress in an entry of `window`, before a command uses the values
// the entries stand for. False when the entry refused the typed value.
bool commitEditInProgress(QWidget* window);

// "Only a Number Between <minimum> and <maximum> can be Entered", information icon, OK.
link::Message rangeMessage(int minimum, int maximum, const QString& title);

// The property a focus sink carries: taking the focus raises no check of the entry that
// loses it.
inline constexpr const char* focusSinkProperty = "varnoxFocusSink";

// A window's focus sink `cmdDefault`: a flat button out of sight that takes the focus without
// an entry being checked. It stays "visible" to be able to take the focus, and out of the Tab
// order: Tab and Enter from the last entry must reach a control that checks and commits the
// value, never the sink that gives the edit up.
QPushButton* createFocusSink(QWidget* parent);

}  // namespace varnox::widgets
