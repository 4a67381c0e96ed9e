/*
 * Splits a byte stream into lines across feed() calls: each '\n' ends the text gathered in
 * m_pending, and take() adds each piece. Once a line would pass the limit, take() reports one
 * tooLong Line and sets m_skipping, which drops the rest of that line. finish() hands back a last
 * line that has no '\n'.
 */
#include "LineBuffer.h"

namespace varnox::sim {

std::vector<LineBuffer::Line> LineBuffer::feed(std::string_view bytes) {
    std::vector<Line> lines;
    for (std::size_t end = bytes.find('\n'); end != std::string_view::npos;
         end = bytes.find('\n')) {
        take(bytes.substr(0, end), lines);
        // A line skipped as too long was already reported by take(), so it is not pushed again.
        // Example with a limit of 4: "abcd\n" yields "abcd", while "abcde\n" yields only the
        // tooLong Line.
        if (!m_skipping) lines.push_back({std::move(m_pending)});
        m_pending.clear();
        m_skipping = false;
        bytes.remove_prefix(end + 1);
    }
    take(bytes, lines);
    return lines;
}

std::optional<LineBuffer::Line> LineBuffer::finish() {
    const bool unfinished = !m_pending.empty() && !m_skipping;
    std::optional<Line> last;
    if (unfinished) last = Line{std::move(m_pending)};
    m_pending.clear();
    m_skipping = false;
    return last;
}

// Adds part of a line, reporting it the moment it grows past the limit.
void LineBuffer::take(std::string_view part, std::vector<Line>& lines) {
    if (m_skipping) return;
    // The limit is inclusive and counts the pieces from every earlier feed() of this line.
    if (m_pending.size() + part.size() <= m_longestLine) {
        m_pending.append(part);
        return;
    }
    m_pending.clear();
    m_skipping = true;
    lines.push_back({{}, true});
}

}  // namespace varnox::sim
