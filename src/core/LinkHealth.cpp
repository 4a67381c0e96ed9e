/*
 * Turns the link's counters into a health report for display. look reads the clock once, lets
 * keepSample note the exchange count in a short deque, then fills the report: the indicator from
 * indicatorFor, the average rate since counting began, the recent rate from the oldest kept
 * sample, and the wire format parsed from the port settings. healthRows and healthSummary only
 * format a finished report; the sample deque and the counting start are what a LinkHealth carries
 * from one look to the next.
 */
#include "LinkHealth.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace varnox::core {
namespace {

using std::chrono::duration;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Two looks closer than this are one sample: a rate over a few milliseconds says nothing.
constexpr link::Duration sampleSpacing = milliseconds(100);
// Until the oldest sample is this old there is no recent rate, and the displays fall back to the
// average.
constexpr link::Duration shortestRateSpan = seconds(1);

// Only blanks are stripped; a tab stays and makes the number unreadable.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The whole text must be the number: "9600x" and "" give nothing.
std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Always at least one field: "9600,n,8,1" gives four, "" one empty field, ",," three.
std::vector<std::string_view> fieldsOf(std::string_view text) {
    std::vector<std::string_view> fields;
    for (;;) {
        const auto comma = text.find(',');
        fields.push_back(trimmed(text.substr(0, comma)));
        if (comma == std::string_view::npos) return fields;
        text.remove_prefix(comma + 1);
    }
}

double secondsOf(link::Duration span) {
    return duration<double>(span).count();
}

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// "0.4 s", "42 s", "3 min 05 s", "2 h 03 min".
std::string spanText(link::Duration span) {
    const double s = secondsOf(span);
    if (s < 10) return format("%.1f s", s);
    const auto whole = static_cast<long long>(s);
    char text[48];
    if (whole < 60) {
        std::snprintf(text, sizeof text, "%lld s", whole);
    } else if (whole < 3600) {
        std::snprintf(text, sizeof text, "%lld min %02lld s", whole / 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld h %02lld min", whole / 3600, whole / 60 % 60);
    }
    return text;
}

bool within(const std::optional<link::Duration>& at, link::Duration now, link::Duration span) {
    // A missing time never counts, and one exactly `span` old no longer does.
    return at && now - *at < span;
}

std::string rateText(double rate) {
    return format("%.1f a second", rate);
}

std::string wireLimitText(const LinkHealthReport& report) {
    if (!report.wire) return "-";
    const double limit = report.wire->exchangesPerSecond();
    // The recent rate is preferred, the average standing in until it exists: 9600 8N1 is 10 bits a
    // character, 480 exchanges a second, so 240 used shows "50 %".
    const double used = report.recentRate.value_or(report.averageRate);
    return format("%.0f exchanges a second", limit) + " at " + report.wire->text() +
           format(" (%.0f %% used)", 100 * used / limit);
}

}  // namespace

std::string WireFormat::text() const {
    const double wholeStop = std::floor(stopBits);
    // Whole stop counts print without decimals ("8N1"), 1.5 as "8N1.5".
    std::string stop = wholeStop == stopBits ? std::to_string(static_cast<int>(stopBits))
                                             : format("%.1f", stopBits);
    return std::to_string(baud) + " baud, " + std::to_string(dataBits) + (parity ? "P" : "N") +
           stop;
}

std::optional<WireFormat> wireFormatFrom(std::string_view settings) {
    const std::vector<std::string_view> fields = fieldsOf(settings);
    // Exactly four fields, in the order speed, parity, data bits, stop bits.
    if (fields.size() != 4) return std::nullopt;
    const auto baud = wholeNumber(fields[0]);
    const auto dataBits = wholeNumber(fields[2]);
    // The speed must be positive and the data bits 5 to 8.
    if (!baud || *baud <= 0 || !dataBits || *dataBits < 5 || *dataBits > 8) return std::nullopt;
    WireFormat wire;
    wire.baud = *baud;
    wire.dataBits = *dataBits;
    if (fields[1] == "n" || fields[1] == "N") {
        wire.parity = false;
    } else if (fields[1].size() == 1 &&
               std::string_view("eomsEOMS").find(fields[1][0]) != std::string_view::npos) {
        wire.parity = true;
    } else {
        return std::nullopt;
    }
    // Stop bits are matched as text, so "1.0" or "2.0" are refused.
    if (fields[3] == "1") {
        wire.stopBits = 1;
    } else if (fields[3] == "1.5") {
        wire.stopBits = 1.5;
    } else if (fields[3] == "2") {
        wire.stopBits = 2;
    } else {
        return std::nullopt;
    }
    return wire;
}

LinkIndicator indicatorFor(const link::LinkStatistics& counts, LinkState state,
                           link::Duration now) {
    // A reported failure outranks being offline, and being offline outranks anything the counts
    // say.
    if (state.failed) return LinkIndicator::NoAnswer;
    if (!state.online) return LinkIndicator::Offline;
    // The last reply that did not come has not been followed by any answer yet.
    if (counts.lastTimeoutAt &&
        (!counts.lastAnswerAt || *counts.lastTimeoutAt > *counts.lastAnswerAt))
        return LinkIndicator::NoAnswer;
    // Any of the four kinds of trouble counts while its last time is under a minute before now.
    const link::Duration span = LinkHealth::troubleWindow;
    if (within(counts.lastTimeoutAt, now, span) || within(counts.lastResyncAt, now, span) ||
        within(counts.lastWrongEchoAt, now, span) || within(counts.lastRetryAt, now, span)) {
        return LinkIndicator::Troubled;
    }
    return LinkIndicator::Flowing;
}

// With a 5 s window and samples at 0, 3, 6 and 7 s, a look at 9 s drops the 0 s sample, since the
// next one at 3 s is already older than 4 s, and stops at 6 s, leaving 3 s as the oldest and a
// span of 6 s.
void LinkHealth::keepSample(const link::LinkStatistics& counts, link::Duration now) {
    // Counts that began again (a reset) make the old samples meaningless.
    if (counts.since != m_countingSince ||
        (!m_samples.empty() && counts.exchanges < m_samples.back().exchanges)) {
        // A changed counting start, or a count that went down, means the counts began again, so
        // the samples start over.
        m_samples.clear();
        m_countingSince = counts.since;
    }
    const Sample sample{now, counts.exchanges};
    // Once there are two samples, a look within 100 ms of the last replaces it rather than adding
    // one, so quick looks do not fill the deque and the oldest sample stays.
    if (m_samples.size() >= 2 && now - m_samples.back().at < sampleSpacing) {
        m_samples.back() = sample;
    } else {
        m_samples.push_back(sample);
    }
    // The oldest sample kept is the newest one at least a window old.
    while (m_samples.size() > 2 && m_samples[1].at <= now - rateWindow) m_samples.pop_front();
}

LinkHealthReport LinkHealth::look(const link::LinkStatistics& counts, LinkState state,
                                  std::string_view portSettings) {
    // One reading of the clock serves sampling, indicator, rates and ages alike.
    const link::Duration now = m_clock.now();
    keepSample(counts, now);
    LinkHealthReport report;
    report.counts = counts;
    report.indicator = indicatorFor(counts, state, now);
    report.countingFor = now - counts.since;
    // Keeps the division off a zero span: at the very start the average stays 0.
    if (report.countingFor > link::Duration::zero()) {
        report.averageRate = static_cast<double>(counts.exchanges) / secondsOf(report.countingFor);
    }
    // keepSample has just added or replaced a sample, so the deque is not empty here.
    const Sample& oldest = m_samples.front();
    if (now - oldest.at >= shortestRateSpan) {
        report.recentSpan = now - oldest.at;
        // Exchanges since the oldest sample over its age: 300 more over 6 s gives 50 a second.
        report.recentRate =
            static_cast<double>(counts.exchanges - oldest.exchanges) / secondsOf(report.recentSpan);
    }
    // Parsed on every look; unreadable settings leave no wire format, shown as "-".
    report.wire = wireFormatFrom(portSettings);
    if (counts.lastAnswerAt) report.lastAnswerAge = now - *counts.lastAnswerAt;
    return report;
}

std::string indicatorText(LinkIndicator indicator) {
    switch (indicator) {
        case LinkIndicator::Offline:
            return "OFFLINE";
        case LinkIndicator::Flowing:
            return "answers flowing";
        case LinkIndicator::Troubled:
            return "time-outs, wrong echoes or retries in the last minute";
        case LinkIndicator::NoAnswer:
            return "no answer from the board";
    }
    // Reached only for a value outside the four named ones.
    return {};
}

std::vector<HealthRow> healthRows(const LinkHealthReport& report) {
    const link::LinkStatistics& c = report.counts;
    const auto count = [](std::uint64_t n) { return std::to_string(n); };
    // Keys and captions are string literals, so the rows' pointers stay valid after return.
    return {
        {"LinkState", "Link", indicatorText(report.indicator)},
        {"Exchanges", "Exchanges", count(c.exchanges)},
        {"BytesSent", "Bytes sent", count(c.bytesSent)},
        {"BytesReceived", "Bytes received", count(c.bytesReceived)},
        {"Timeouts", "Time-outs", count(c.timeouts)},
        {"Resyncs", "Resynchronisations", count(c.resyncs)},
        {"WrongEchoes", "Wrong echoes", count(c.wrongEchoes)},
        {"Retries", "Retries", count(c.retries)},
        {"AlertAnswers", "No-reply box answered",
         "Retry " + count(c.alertsRetried) + ", Cancel " + count(c.alertsCancelled)},
        {"DeviceFailures", "Device failures", count(c.deviceFailures)},
        {"ExchangeRate", "Exchange rate",
         report.recentRate
             ? rateText(*report.recentRate) + " over the last " + spanText(report.recentSpan)
             : "-"},
        {"AverageRate", "Average rate",
         rateText(report.averageRate) + " over " + spanText(report.countingFor)},
        {"WireLimit", "Wire limit", wireLimitText(report)},
        {"LastAnswer", "Last answer",
         report.lastAnswerAge ? spanText(*report.lastAnswerAge) + " ago" : "none yet"},
    };
}

std::string healthSummary(const LinkHealthReport& report) {
    const link::LinkStatistics& c = report.counts;
    std::string text = "Link: " + indicatorText(report.indicator);
    // The recent rate when there is one, otherwise the average, as in the wire limit row.
    const double rate = report.recentRate.value_or(report.averageRate);
    text += "\n" + format("%.0f exchanges a second", rate);
    if (report.wire) {
        // 240 exchanges a second over 9600 8N1 reads "(50 % of the wire limit)".
        text +=
            format(" (%.0f %% of the wire limit)", 100 * rate / report.wire->exchangesPerSecond());
    }
    text += "\nLast answer: " +
            (report.lastAnswerAge ? spanText(*report.lastAnswerAge) + " ago" : "none yet");
    text += "\n" + std::to_string(c.timeouts) + " time-outs, " + std::to_string(c.wrongEchoes) +
            " wrong echoes, " + std::to_string(c.retries) + " retries since " +
            spanText(report.countingFor) + " ago";
    return text;
}

}  // namespace varnox::core
