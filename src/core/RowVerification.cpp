/*
 * Writes single parameter rows with an optional read-back, and builds the texts and boxes that
 * report a value the board did not take or could not read steadily. writeRow() supplies the
 * Mismatch data that mismatchMessage() turns into a box. readingsText() and unsettledMessage()
 * serve the callers of readSettled().
 */
#include "RowVerification.h"

#include <string_view>

#include "ParameterTable.h"
#include "ParameterTransfer.h"

namespace varnox::core {

std::string parameterDescription(int row, const std::string& address) {
    const std::string name = describeParameter(row).name;
    // The name comes from the parameter table's entry for the row.
    return "parameter " + std::to_string(row) + " (" + name + ", " + address + ")";
}

link::Message mismatchMessage(const Mismatch& mismatch) {
    std::string text = "The board did not take " + mismatch.what +
                       ".\r\n\r\nWritten: " + std::to_string(mismatch.written) +
                       "\r\nRead back: " + std::to_string(mismatch.read) +
                       "\r\n\r\nThe download was stopped here.";
    return {std::move(text), "Download Not Verified", link::Icon::Critical, link::Buttons::Ok};
}

RowWriteResult writeRow(link::RSComm& link, int row, const std::string& address, std::int32_t value,
                        bool verify, std::string_view knownValue) {
    // A failed write returns the default result: Failed, with no mismatch.
    if (!writeParameterRow(link, address, value, knownValue)) return {};
    if (!verify) return {RowWriteOutcome::Written, std::nullopt};
    const link::BoardRead read = link.readCell(address);
    // A read that yields no value is Unread rather than Mismatch, since nothing was compared.
    if (!read.value) return {RowWriteOutcome::Unread, std::nullopt};
    if (*read.value == value) return {RowWriteOutcome::Verified, std::nullopt};
    // Both values are kept so that the box can show, for example, written 5 and read back 4.
    return {RowWriteOutcome::Mismatch,
            Mismatch{parameterDescription(row, address), value, *read.value}};
}

std::string readingsText(const std::vector<std::int64_t>& readings) {
    std::string text;
    for (const std::int64_t value : readings) {
        // No separator goes before the first value; an empty list gives an empty string.
        text += (text.empty() ? "" : ", ") + std::to_string(value);
    }
    return text;
}

link::Message unsettledMessage(const std::string& where, const std::string& readings,
                               bool forSnapshot) {
    std::string text = "The value at " + where + " read differently each time" +
                       (readings.empty() ? "" : ": " + readings) +
                       ".\r\n\r\nThe line may be noisy. " +
                       (forSnapshot ? "The download was stopped before it wrote anything."
                                    : "The upload was stopped here.");
    // forSnapshot switches both the closing sentence and the title.
    return {std::move(text), forSnapshot ? "Snapshot Not Verified" : "Upload Not Verified",
            link::Icon::Critical, link::Buttons::Ok};
}

}  // namespace varnox::core
