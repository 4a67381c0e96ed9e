#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/Clock.h"
#include "link/LinkStatistics.h"

namespace varnox::core {

// How a character crosses the wire: a start bit, the data bits, a parity bit or none, and
// the stop bits.
struct WireFormat {
    int baud = 9600;
    int dataBits = 8;
    bool parity = false;
    double stopBits = 1;

    double bitsPerCharacter() const { return 1 + dataBits + (parity ? 1 : 0) + stopBits; }
    // Every exchange is one character out and one back.
    double exchangesPerSecond() const { return baud / (2 * bitsPerCharacter()); }
    // "9600 baud, 8N1".
    std::string text() const;
};

// The port's settings text ("9600,n,8,1": speed, parity, data bits, stop bits); none when it
// says something else.
std::optional<WireFormat> wireFormatFrom(std::string_view settings);

// The status bar's link indicator: grey OFFLINE, green while answers flow, amber after
// trouble in the last minute, red when the board does not answer.
enum class LinkIndicator { Offline, Flowing, Troubled, NoAnswer };

// What the program knows about the link beyond its counts.
struct LinkState {
    bool online = false;
    // The link failed and was reported (CommError): nothing reaches the board until it opens
    // again.
    bool failed = false;
};

struct LinkHealthReport {
    link::LinkStatistics counts;
    LinkIndicator indicator = LinkIndicator::Offline;
    // Since the counting began.
    link::Duration countingFor{};
    double averageRate = 0;
    // Exchanges a second over the last few seconds; none until there are two looks at least
    // a second apart.
    std::optional<double> recentRate;
    link::Duration recentSpan{};
    std::optional<WireFormat> wire;
    std::optional<link::Duration> lastAnswerAge;
};

// Turns the link's counts into rates and an indicator. Each look notes the exchange count,
// so the recent rate needs looks every second or so while it matters (the status bar looks
// on the background poll's tick); looks cost a few comparisons, never a board access.
class LinkHealth {
public:
    static constexpr link::Duration rateWindow = std::chrono::seconds(5);
    static constexpr link::Duration troubleWindow = std::chrono::minutes(1);

    explicit LinkHealth(const link::Clock& clock) : m_clock(clock) {}

    LinkHealthReport look(const link::LinkStatistics& counts, LinkState state,
                          std::string_view portSettings);

private:
    struct Sample {
        link::Duration at;
        std::uint64_t exchanges;
    };
    void keepSample(const link::LinkStatistics& counts, link::Duration now);

    const link::Clock& m_clock;
    std::deque<Sample> m_samples;
    link::Duration m_countingSince{};
};

LinkIndicator indicatorFor(const link::LinkStatistics& counts, LinkState state, link::Duration now);

// "answers flowing", "no answer", ...
std::string indicatorText(LinkIndicator indicator);

// One line of the report as the Link Health window and `varnox-cli --stats` show it: `key`
// names its control (lbl + key), `caption` is its label.
struct HealthRow {
    const char* key;
    const char* caption;
    std::string value;
};
std::vector<HealthRow> healthRows(const LinkHealthReport& report);

// The indicator's word and the figures a glance needs, a line each (the tooltip).
std::string healthSummary(const LinkHealthReport& report);

}  // namespace varnox::core
