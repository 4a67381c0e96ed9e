/*
 * Builds the built-in set-up record: each of the 78 rows gets a board address, either from a
 * regular run or from the fixed table, and a default value of 0 unless nonZeroDefaults lists it.
 * The record also gets the limit-switch defaults and this build's tag. setupChanged decides
 * whether a working record differs from its saved one enough to ask about saving.
 */
#include "SetupRecord.h"

#include <algorithm>
#include <utility>

#include "Version.h"

namespace varnox::core {
namespace {

std::string wordAddress(int number) {
    return "W" + std::to_string(number);
}

// Rows whose address is not one of the regular runs.
const std::pair<int, const char*> fixedAddresses[] = {
    {12, "D1100"}, {13, "D1104"},   {26, "D1200"}, {27, "D1204"}, {40, "W1000"}, {41, "B1002"},
    {42, "B1003"}, {43, "B1005"},   {44, "B1004"}, {45, "B36.0"}, {46, "B56"},   {47, "B57"},
    {48, "B69"},   {49, "B70"},     {50, "B36.1"}, {51, "B72"},   {52, "B73"},   {53, "B74"},
    {54, "B58"},   {55, "B53"},     {56, "B54"},   {57, "B55"},   {58, "B59"},   {59, "B62"},
    {60, "B63"},   {61, "B64"},     {62, "B65"},   {63, "B67"},   {64, "B68"},   {65, "B66"},
    {66, "B71"},   {75, "B4001.0"}, {76, "B4050"}, {77, "B4011"},
};

const std::pair<int, std::int32_t> nonZeroDefaults[] = {
    {48, 30}, {49, 2}, {52, 120}, {53, 5}, {54, 75}, {55, 234}, {56, 7}, {76, 1}, {77, 10},
};

// Every row from 0 to 77 gets an address: the four runs cover rows 0-11, 14-25, 28-39 and 67-74,
// and the fixed table covers the rest. For example, row 0 is W1020, row 11 is W1042, row 14 is
// W1108, row 28 is W1208 and row 67 is B80.
std::vector<std::string> parameterAddresses() {
    std::vector<std::string> addresses(ParamCount);
    for (int row = 0; row <= 11; ++row) addresses[row] = wordAddress(1020 + 2 * row);
    for (int row = 14; row <= 25; ++row) addresses[row] = wordAddress(1080 + 2 * row);
    for (int row = 28; row <= 39; ++row) addresses[row] = wordAddress(1152 + 2 * row);
    for (int row = 67; row <= 74; ++row) addresses[row] = "B" + std::to_string(row + 13);
    // Fixed entries go in last, so they would override a run on any row both set.
    for (const auto& [row, address] : fixedAddresses) addresses[row] = address;
    return addresses;
}

}  // namespace

const std::string& parameterAddress(int row) {
    // Built once, on the first call; at() throws std::out_of_range for a row outside 0-77.
    static const std::vector<std::string> addresses = parameterAddresses();
    return addresses.at(static_cast<std::size_t>(row));
}

std::string ProgramVersionTag() {
    return "VARNOX_R" + versionNumber();
}

SetupRecord defaultSetupRecord() {
    SetupRecord record;
    record.VersionTag = ProgramVersionTag();
    record.ParamAddress = parameterAddresses();
    record.ParamValue.assign(ParamCount, 0);
    for (const auto& [row, value] : nonZeroDefaults) record.ParamValue[row] = value;
    record.ChannelCount = 8;
    record.ScaleFactor = 360;
    // Channel 0, the sync channel, is ON and OFF at 15; channel 1, the marker, ON at 345
    // and OFF at 165.
    record.Setpoint[0] = 15;
    record.Setpoint[8] = 15;
    record.Setpoint[1] = 345;
    record.Setpoint[9] = 165;
    return record;
}

bool setupChanged(const SetupRecord& current, const SetupRecord& saved) {
    // Checked first: a record carrying another version's tag always counts as changed.
    if (current.VersionTag != ProgramVersionTag()) return true;
    if (current.Setpoint != saved.Setpoint) return true;
    // An upload may change only the limit switch; losing that unasked would lose the timing.
    if (current.ChannelCount != saved.ChannelCount || current.ScaleFactor != saved.ScaleFactor ||
        current.PlsOffset != saved.PlsOffset || current.PlsProgram != saved.PlsProgram ||
        current.Advance != saved.Advance) {
        return true;
    }
    for (int row = 0; row < ParamCount; ++row) {
        const auto valueAt = [row](const SetupRecord& r) {
            // A missing row counts as 0, so a shorter record compares equal to a longer one whose
            // extra rows are all 0, such as 70 saved values against current rows 70-77 holding 0.
            return row < static_cast<int>(r.ParamValue.size()) ? r.ParamValue[row] : 0;
        };
        if (valueAt(current) != valueAt(saved)) return true;
    }
    return false;
}

}  // namespace varnox::core
