#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/Prompter.h"
#include "link/RSComm.h"

namespace varnox::core {

// A value the board did not take: written, then read back as something else.
struct Mismatch {
    // What was written, for the box: "parameter 14 (current shift rejects, pocket #1, W1108)"
    // or "the limit switch's scale factor".
    std::string what;
    std::int64_t written = 0;
    std::int64_t read = 0;

    bool operator==(const Mismatch&) const = default;
};

// "parameter 14 (current shift rejects, pocket #1, W1108)".
std::string parameterDescription(int row, const std::string& address);

// The box a mismatch ends a download with.
link::Message mismatchMessage(const Mismatch& mismatch);

enum class RowWriteOutcome {
    Written,   // written, not read back
    Verified,  // written and read back the same
    Mismatch,  // written, read back as another value (see the mismatch)
    Unread,    // written, but the read-back failed: the link has told the user
    Failed     // not written: the link has told the user, or refused
};

struct RowWriteResult {
    RowWriteOutcome outcome = RowWriteOutcome::Failed;
    std::optional<Mismatch> mismatch;

    bool succeeded() const {
        return outcome == RowWriteOutcome::Written || outcome == RowWriteOutcome::Verified;
    }
};

// Writes `value` to parameter row `row` at `address` and, with `verify`, reads the cell back.
// Shows no box of its own: a caller that stops on a mismatch shows mismatchMessage().
// `knownValue`: what the caller knew the cell held, for the change journal.
RowWriteResult writeRow(link::RSComm& link, int row, const std::string& address, std::int32_t value,
                        bool verify, std::string_view knownValue = {});

// A value read until two readings in a row agree: the protocol carries no check on a data
// byte, so one reading alone may be line noise.
template <typename T>
struct SettledRead {
    enum class Outcome { Settled, Unsettled, Failed };
    Outcome outcome = Outcome::Failed;
    // The value the last two readings gave, when settled.
    T value{};
    // Every reading taken, in order.
    std::vector<T> readings;
};

// The readings after the first two that may be taken to settle a difference.
inline constexpr int extraReadings = 3;

// Reads with `read` twice; when the two differ, up to three more times, until one reading
// equals the one before. A failed read ends it as Failed. Without `verify`, one reading.
template <typename T, typename Read>
SettledRead<T> readSettled(const Read& read, bool verify) {
    SettledRead<T> result;
    const int most = verify ? 2 + extraReadings : 1;
    for (int i = 0; i < most; ++i) {
        const std::optional<T> value = read();
        if (!value) return result;
        result.readings.push_back(*value);
        if (!verify || (i > 0 && result.readings[static_cast<std::size_t>(i) - 1] == *value)) {
            result.outcome = SettledRead<T>::Outcome::Settled;
            result.value = *value;
            return result;
        }
    }
    result.outcome = SettledRead<T>::Outcome::Unsettled;
    return result;
}

// The readings as "5, 4, 5, 4, 5".
std::string readingsText(const std::vector<std::int64_t>& readings);

// The box an unsettled value ends an upload with: `where` names the address, `readings` what
// it gave (empty when too long to list). `forSnapshot`: the reading was the snapshot a
// download takes before it writes, so the download is what stopped.
link::Message unsettledMessage(const std::string& where, const std::string& readings,
                               bool forSnapshot = false);

}  // namespace varnox::core
