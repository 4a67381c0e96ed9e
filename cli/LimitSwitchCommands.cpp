#include "LimitSwitchCommands.h"

#include <optional>
#include <utility>

#include "Console.h"
#include "core/ChannelRecall.h"

namespace varnox::cli {
namespace {

using link::RSComm;

// "scale 360" and the like; nothing (reported) when a read failed.
std::optional<std::vector<std::string>> valueLines(RSComm& link) {
    using Value = link::LimitSwitch::Value;
    const std::pair<const char*, Value> values[] = {{"scale", Value::ScaleFactor},
                                                    {"offset", Value::Offset},
                                                    {"position", Value::Position},
                                                    {"rpm", Value::Speed}};
    std::vector<std::string> lines;
    for (const auto& [name, value] : values) {
        const link::BoardRead read = link.readLimitSwitch(value);
        if (!read.value) {
            fail(std::string("cannot read the limit switch's ") + name, exitFailure);
            return std::nullopt;
        }
        lines.push_back(name + (" " + read.text()));
    }
    return lines;
}

std::optional<std::string> configLine(RSComm& link) {
    const auto config = link.readLimitSwitchConfig();
    if (!config.values) {
        fail("cannot read the limit switch's configuration", exitFailure);
        return std::nullopt;
    }
    std::string line = "config";
    for (const int value : *config.values) line += " " + std::to_string(value);
    return line;
}

// "ch3 on 100 off 200", or "ch0 none" for a channel without a single setpoint, from two
// recalls read as the timing window shows them: an ON point in the ON column, an OFF point
// in the OFF column, on every channel.
std::optional<std::string> channelLine(RSComm& link, int channel) {
    const std::string name = "ch" + std::to_string(channel);
    core::ChannelSetpoints setpoints;
    for (int recall = 0; recall < 2; ++recall) {
        if (!link.RecallChannel(channel)) {
            fail("cannot recall channel " + std::to_string(channel), exitFailure);
            return std::nullopt;
        }
        const auto edge =
            core::takeRecalledPoint(channel, link.ChannelRecallState(), link.ChannelRecallPos(),
                                    setpoints, core::SyncChannelReading::AsReported);
        if (edge == core::RecalledEdge::None) return name + " none";
    }
    return name + " on " + std::to_string(setpoints.on) + " off " + std::to_string(setpoints.off);
}

// Everything is read before anything is printed, so a failure prints no half picture.
int showLimitSwitch(RSComm& link) {
    auto lines = valueLines(link);
    if (!lines) return exitFailure;
    const auto config = configLine(link);
    if (!config) return exitFailure;
    lines->push_back(*config);
    for (int channel = 0; channel < link::LimitSwitch::ChannelCount; ++channel) {
        const auto line = channelLine(link, channel);
        if (!line) return exitFailure;
        lines->push_back(*line);
    }
    for (const auto& line : *lines) {
        if (!printLine(line)) return outputFailed();
    }
    return 0;
}

// The link's refusals are warning boxes with only OK, shown before anything is programmed
// and without the link failing; its failures set CommError or end without such a box (the
// pulse train's "Error Encountered" box is an information box).
bool refusedByBox(LinkSession& session) {
    const auto& box = session.prompter().lastBox();
    return !session.link().CommError && box && box->icon == link::Icon::Warning &&
           box->buttons == link::Buttons::Ok;
}

}  // namespace

int runLimitSwitch(LinkSession& session, const CliOptions& options) {
    RSComm& link = session.link();
    if (options.command == Command::PlsShow) return showLimitSwitch(link);
    const std::vector<int>& n = options.numbers;
    session.prompter().forget();
    bool done = false;
    std::string what;
    switch (options.command) {
        case Command::PlsOffset:
            done = link.SetPLSOffset(n[0]);
            what = "set the offset";
            break;
        case Command::PlsSingle:
            // The channel then holds this one pair, as the timing window programs it.
            done = link.SingleSetpoint(n[0], n[1], n[2], true);
            what = "program channel " + std::to_string(n[0]);
            break;
        case Command::PlsPulse:
            done = link.PulseTrain(n[0], n[1], n[2], n.size() > 3 ? n[3] : 0);
            what = "program channel " + std::to_string(n[0]);
            break;
        case Command::PlsClear:
            done = link.ClearPLSChan(n[0]);
            what = "clear channel " + std::to_string(n[0]);
            break;
        default:
            return exitRefused;
    }
    if (done) return 0;
    if (refusedByBox(session)) return exitRefused;
    return fail("cannot " + what, exitFailure);
}

}  // namespace varnox::cli
