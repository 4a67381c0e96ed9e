#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnox::sim {

// Cuts a byte stream into lines whatever sizes it arrives in. A line longer than the limit
// is dropped, reported once as it overflows, and its rest skipped up to the next line end.
class LineBuffer {
public:
    struct Line {
        std::string text;  // without its '\n'
        bool tooLong = false;

        bool operator==(const Line&) const = default;
    };

    explicit LineBuffer(std::size_t longestLine) : m_longestLine(longestLine) {}

    std::size_t longestLine() const { return m_longestLine; }

    // The lines `bytes` completes, in order.
    std::vector<Line> feed(std::string_view bytes);
    // At the end of the stream: the unfinished last line, if any.
    std::optional<Line> finish();

private:
    void take(std::string_view part, std::vector<Line>& lines);

    std::size_t m_longestLine;
    std::string m_pending;
    bool m_skipping = false;
};

}  // namespace varnox::sim
