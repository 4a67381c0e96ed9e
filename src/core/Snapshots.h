#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Places.h"
#include "SetupRecord.h"

namespace varnox::core {

// The part of the board a snapshot holds: the PROG group's rows and limit switch, the CAL
// group's rows, or the limit switch alone.
enum class SnapshotGroup { Prog, Cal, Pls };

// "prog", "cal", "pls": the file name's last part and the CLI's word.
std::string_view snapshotGroupName(SnapshotGroup group);
std::optional<SnapshotGroup> parseSnapshotGroup(std::string_view name);

// One kept snapshot: a set-up file named after its time and group,
// 2026-12-13_18-20-05_prog.sdt.
struct Snapshot {
    std::filesystem::path file;
    SnapshotGroup group = SnapshotGroup::Prog;
    // "2026-12-13 18:20:05", local time.
    std::string time;
};

// The board's values as they were before each download, kept as set-up files so the
// download can be undone. Only the newest `kept` are kept, whatever their group.
class Snapshots {
public:
    static constexpr std::size_t kept = 50;
    using LocalTime = std::function<std::tm()>;

    // `now` gives the local time that names a new snapshot; by default the system's.
    explicit Snapshots(std::filesystem::path folder, LocalTime now = {});
    // The folder for `places`: snapshots/ in its data folder.
    static std::filesystem::path folderFor(const Places& places);

    const std::filesystem::path& folder() const { return m_folder; }

    // Writes `record` as a new snapshot of `group` (creating the folder), then removes the
    // oldest beyond `kept`. Nothing, with `error` set, when it could not be written.
    std::optional<Snapshot> keep(SnapshotGroup group, const SetupRecord& record,
                                 std::string& error);
    // Every snapshot in the folder, oldest first; other files are passed over.
    std::vector<Snapshot> list() const;
    // The newest snapshot of `group`; for the limit switch also a PROG one, which holds it.
    std::optional<Snapshot> latest(SnapshotGroup group) const;
    // The newest snapshot of any group.
    std::optional<Snapshot> latest() const;

private:
    void prune() const;

    std::filesystem::path m_folder;
    LocalTime m_now;
};

}  // namespace varnox::core
