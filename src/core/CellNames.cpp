/*
 * Maps board cell addresses to the names the change journal uses. On the first lookup it builds
 * one map from every parameter row's address and description, plus a fixed list of command cells.
 * Lookups upper-case the address first, so only upper-case keys can ever match.
 */
#include "CellNames.h"

#include <cctype>
#include <map>

#include "BoardCells.h"
#include "ParameterTable.h"
#include "SetupRecord.h"

namespace varnox::core {
namespace {

const std::pair<const char*, const char*> commandCellNames[] = {
    {cells::calibratePmt, "calibrate PMT"},
    {cells::gainUp, "PMT gain up"},
    {cells::gainDown, "PMT gain down"},
    {cells::thresholdUp, "reject threshold up"},
    {cells::thresholdDown, "reject threshold down"},
    {cells::resetMaintAlarm, "reset PMT maintenance alarm"},
    {cells::resetRejects, "reset rejects"},
    {cells::endOfShift, "end of shift"},
    {cells::clockHour, "clock hour"},
    {cells::clockMinute, "clock minute"},
    {cells::clockSecond, "clock second"},
    {cells::clockMonth, "clock month"},
    {cells::clockDay, "clock day"},
    {cells::clockYear, "clock year"},
    {cells::networkAddress1, "network address"},
    {cells::networkAddress2, "second network address"},
};

std::string upper(std::string_view text) {
    std::string result(text);
    // The cast to unsigned char keeps toupper defined for bytes above 127.
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

std::map<std::string, std::string> buildNames() {
    std::map<std::string, std::string> names;
    for (int row = 0; row < ParamCount; ++row) {
        names[parameterAddress(row)] = describeParameter(row).name;
    }
    // Command cells go in after the parameters, so a command cell with a parameter's address
    // replaces that parameter's name.
    for (const auto& [cell, name] : commandCellNames) names[cell] = name;
    return names;
}

}  // namespace

std::string cellName(std::string_view address) {
    // The map is built on the first call only. A function-local static is initialised once, even
    // when several threads call at the same time.
    static const std::map<std::string, std::string> names = buildNames();
    const auto found = names.find(upper(address));
    return found == names.end() ? std::string() : found->second;
}

std::string parameterLabel(std::string_view target) {
    const std::string name = cellName(target);
    // A known cell gives "W1108 " followed by its name. A target with no name, such as a
    // limit-switch command, comes back unchanged.
    return name.empty() ? std::string(target) : std::string(target) + " " + name;
}

}  // namespace varnox::core
