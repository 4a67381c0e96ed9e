/*
 * Shows the link's boxes as text lines. An OK box returns at once. Otherwise, at a terminal the
 * user is asked until the first character of a line matches a button, and unattended runs, or
 * input that has run out, get Cancel, or No where there is no Cancel.
 */
#include "ConsolePrompter.h"

#include <cctype>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

namespace varnox::core {
namespace {

using link::Answer;
using link::Buttons;

// CR LF and lone CR both end a line of a box's text.
std::string withNewlines(const std::string& text) {
    std::string result;
    // Example: "a\r\nb\rc" becomes "a\nb\nc". A CR before an LF is dropped, and a lone CR becomes
    // an LF.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            result += text[i];
        } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
            result += '\n';
        }
    }
    return result;
}

const char* choicesPrompt(Buttons buttons) {
    switch (buttons) {
        case Buttons::RetryCancel:
            return "[r]etry or [c]ancel? ";
        case Buttons::YesNo:
            return "[y]es or [n]o? ";
        case Buttons::YesNoCancel:
            return "[y]es, [n]o or [c]ancel? ";
        case Buttons::Ok:
            break;
    }
    // OK boxes need no prompt; ask returns before one would be printed.
    return "";
}

std::optional<Answer> answerFor(Buttons buttons, char key) {
    // The cast through unsigned char keeps tolower away from negative values.
    key = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
    const bool hasCancel = buttons == Buttons::RetryCancel || buttons == Buttons::YesNoCancel;
    const bool hasYesNo = buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel;
    if (key == 'c' && hasCancel) return Answer::Cancel;
    if (key == 'r' && buttons == Buttons::RetryCancel) return Answer::Retry;
    if (key == 'y' && hasYesNo) return Answer::Yes;
    if (key == 'n' && hasYesNo) return Answer::No;
    // Any other key, or a button this box lacks, gives nothing, and askUser asks again.
    return std::nullopt;
}

}  // namespace

ConsolePrompter::ConsolePrompter(std::ostream& out, std::istream& in, bool interactive)
    : m_out(out), m_in(in), m_interactive(interactive) {}

Answer ConsolePrompter::ask(const link::Message& message) {
    m_out << message.title << ": " << withNewlines(message.text) << '\n';
    if (message.buttons == Buttons::Ok) return Answer::Ok;
    return m_interactive ? askUser(message.buttons) : unattendedAnswer(message.buttons);
}

Answer ConsolePrompter::unattendedAnswer(Buttons buttons) const {
    return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
}

Answer ConsolePrompter::askUser(Buttons buttons) {
    for (;;) {
        m_out << choicesPrompt(buttons) << std::flush;
        std::string line;
        // End of input or a failed stream falls back to the unattended answer instead of looping
        // forever.
        if (!std::getline(m_in, line)) return unattendedAnswer(buttons);
        if (!line.empty()) {
            // Only the first character counts, so "Retry" and "r" answer alike, and an empty line
            // asks again.
            if (const auto answer = answerFor(buttons, line.front())) return *answer;
        }
    }
}

}  // namespace varnox::core
