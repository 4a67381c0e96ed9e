/*
 * Draws a progress bar as one terminal line that is rewritten in place. Each setter stores its
 * value and calls draw(). draw() returns a carriage return, writes the text, and pads with blanks
 * when the earlier text was longer. m_drawnWidth records that a bar is on the line, so endLine()
 * writes a newline only when one is there. Cancellation is only a call to the stop callback, if
 * one was given.
 */
#include "TerminalProgress.h"

#include <algorithm>
#include <ostream>

namespace varnox::cli {
namespace {

// The number of cells between the brackets, filled with '#' or '-'.
constexpr int barWidth = 10;

}  // namespace

TerminalProgress::TerminalProgress(std::ostream& out, bool shown, std::function<bool()> stopAsked)
    : m_out(out), m_shown(shown), m_stopAsked(std::move(stopAsked)) {}

void TerminalProgress::setLabel(const std::string& label) {
    m_label = label;
    draw();
}

void TerminalProgress::setMaximum(int maximum) {
    m_maximum = maximum;
    // A new maximum starts a new count, so the bar begins empty again.
    m_value = 0;
    draw();
}

void TerminalProgress::advance(int steps) {
    m_value += steps;
    draw();
}

bool TerminalProgress::cancelRequested() const {
    return m_stopAsked && m_stopAsked();
}

void TerminalProgress::endLine() {
    if (m_drawnWidth == 0) return;
    m_out << '\n' << std::flush;
    m_drawnWidth = 0;
}

std::string TerminalProgress::barText(int value, int maximum, const std::string& label) {
    const int shown = std::clamp(value, 0, std::max(maximum, 0));
    // Integer division rounds down. For example, 45 of 110 gives 450/110 = 4 filled cells. Values
    // above the maximum are clamped to it, and negative values to 0, before this step.
    const int filled = maximum > 0 ? shown * barWidth / maximum : 0;
    return "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(barWidth - filled), '-') + "] " +
           std::to_string(shown) + "/" + std::to_string(maximum) + " " + label;
}

// Over the previous bar; blanks wipe what a longer label left behind. Nothing is drawn
// before the maximum is known: a bar of 0/0 would only flicker.
void TerminalProgress::draw() {
    if (!m_shown || m_maximum <= 0) return;
    const std::string text = barText(m_value, m_maximum, m_label);
    // The padding is only the excess of the old width over the new one. For example, 30 columns
    // drawn and 25 now gives 5 blanks.
    const std::size_t wipe = m_drawnWidth > text.size() ? m_drawnWidth - text.size() : 0;
    m_out << '\r' << text << std::string(wipe, ' ') << std::flush;
    // The widest text so far is kept, because the blanks have already covered every column up to
    // that width.
    m_drawnWidth = std::max(text.size(), m_drawnWidth);
}

}  // namespace varnox::cli
