#include "CellNames.h"

#include <cctype>
#include <map>

#include "BoardCells.h"
#include "SetupRecord.h"

namespace varnox::core {
namespace {

// The set-up record's rows a single name covers.
struct RowName {
    int row;
    const char* name;
};

const RowName rowNames[] = {
    {12, "current shift, total good cans"},
    {13, "current shift, total rejected cans"},
    {26, "last shift, total good cans"},
    {27, "last shift, total rejected cans"},
    {40, "PMT applied gain (volts)"},
    {41, "PMT input offset value"},
    {42, "PMT input offset sign"},
    {43, "PMT average"},
    {44, "PMT input reject threshold"},
    {45, "automatic offset mode"},
    {46, "PMT offset"},
    {47, "PMT offset sign"},
    {48, "desired good can PMT value"},
    {49, "allowed good can error"},
    {50, "automatic gain calibration mode"},
    {51, "calibrated leaker PMT value"},
    {52, "desired calibrated leaker PMT value"},
    {53, "calibrated leaker reject error"},
    {54, "leaker reject threshold"},
    {55, "PMT gain"},
    {56, "PMT input sensitivity"},
    {57, "PMT input"},
    {58, "average PMT input"},
    {59, "PMT deviation up"},
    {60, "PMT deviation down"},
    {61, "deviation count up"},
    {62, "deviation count down"},
    {63, "up peak maximum"},
    {64, "down peak minimum"},
    {65, "average reject value"},
    {66, "number of rejects (last 36 cans)"},
    {75, "PLC type"},
    {76, "destination PLC node number"},
    {77, "destination PLC starting file number"},
};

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
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

std::string numbered(const char* what, int number) {
    return std::string(what) + " #" + std::to_string(number);
}

std::map<std::string, std::string> buildNames() {
    std::map<std::string, std::string> names;
    for (int row = 0; row <= 11; ++row) {
        names[parameterAddress(row)] = numbered("rejects, pocket", row + 1);
        names[parameterAddress(row + 14)] = numbered("current shift rejects, pocket", row + 1);
        names[parameterAddress(row + 28)] = numbered("last shift rejects, pocket", row + 1);
    }
    for (int row = 67; row <= 74; ++row) {
        names[parameterAddress(row)] = numbered("last reject value", row - 66);
    }
    for (const auto& [row, name] : rowNames) names[parameterAddress(row)] = name;
    for (const auto& [cell, name] : commandCellNames) names[cell] = name;
    return names;
}

}  // namespace

std::string cellName(std::string_view address) {
    static const std::map<std::string, std::string> names = buildNames();
    const auto found = names.find(upper(address));
    return found == names.end() ? std::string() : found->second;
}

std::string parameterLabel(std::string_view target) {
    const std::string name = cellName(target);
    return name.empty() ? std::string(target) : std::string(target) + " " + name;
}

}  // namespace varnox::core
