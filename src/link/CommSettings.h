#pragma once

#include <optional>
#include <string>

namespace varnox::link {

// Port number and speed, as the comm settings file holds them.
struct CommSettings {
    int port = 1;
    std::string speed = "9600";

    bool operator==(const CommSettings&) const = default;
};

// Why settings could not be taken, numbered as the user is shown it: a settings file that
// cannot be read, or a port that refuses them.
struct SettingsError {
    int number = 0;
    std::string description;
};

// Where the link takes its port settings from when it opens (the program's settings file).
class CommSettingsSource {
public:
    virtual ~CommSettingsSource() = default;
    // The settings to try, corrected to what the port takes; the error of a source that could
    // not be read leaves `settings` with what was gathered.
    virtual std::optional<SettingsError> load(CommSettings& settings) = 0;
    // After a failed try: keeps what was gathered, so the next try finds it sound.
    virtual void repair(const CommSettings& settings) = 0;
};

}  // namespace varnox::link
