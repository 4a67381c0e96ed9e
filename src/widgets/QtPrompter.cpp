/*
 * Shows a link::Message as a modal QMessageBox and maps the button pressed back to a link::Answer.
 * Icon and button sets map one to one. Any value outside the listed enumerators falls back to no
 * icon, or to OK alone. A box closed without a listed button gets the cautious answer for its
 * button set.
 */
#include "QtPrompter.h"

#include <QMessageBox>

namespace varnox::widgets {
namespace {

QMessageBox::Icon iconFor(link::Icon icon) {
    switch (icon) {
        case link::Icon::Information:
            return QMessageBox::Information;
        case link::Icon::Question:
            return QMessageBox::Question;
        case link::Icon::Warning:
            return QMessageBox::Warning;
        case link::Icon::Critical:
            return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons buttonsFor(link::Buttons buttons) {
    switch (buttons) {
        case link::Buttons::Ok:
            return QMessageBox::Ok;
        case link::Buttons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case link::Buttons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case link::Buttons::RetryCancel:
            return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// exec() returns the StandardButton that was pressed, which is why the button arrives as a plain
// int.
link::Answer answerFor(int button, link::Buttons buttons) {
    switch (button) {
        case QMessageBox::Ok:
            return link::Answer::Ok;
        case QMessageBox::Yes:
            return link::Answer::Yes;
        case QMessageBox::No:
            return link::Answer::No;
        case QMessageBox::Retry:
            return link::Answer::Retry;
        // Cancel, Escape and the frame's close all land here.
        default:
            break;
    }
    // Closing the box with Escape or its frame means its most cautious answer.
    if (buttons == link::Buttons::Ok) return link::Answer::Ok;
    // A Yes/No box has no Cancel, so closing it counts as No.
    if (buttons == link::Buttons::YesNo) return link::Answer::No;
    // Yes/No/Cancel and Retry/Cancel boxes come here, including when their Cancel button is
    // pressed.
    return link::Answer::Cancel;
}

}  // namespace

QString boxText(const std::string& text) {
    QString result = QString::fromStdString(text);
    // CR LF goes first; were lone CRs replaced first, "a\r\nb" would become "a\n\nb", an extra
    // blank line.
    result.replace("\r\n", "\n");
    result.replace('\r', '\n');
    return result;
}

link::Answer QtPrompter::ask(const link::Message& message) {
    QMessageBox box(iconFor(message.icon), QString::fromStdString(message.title),
                    boxText(message.text), buttonsFor(message.buttons), m_parent);
    return answerFor(box.exec(), message.buttons);
}

}  // namespace varnox::widgets
