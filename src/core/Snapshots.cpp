/*
 * Keeps set-up records as snapshot files in one folder, naming each by local time and group so
 * that file-name order is the order they were taken. keep writes a record through SetupFile, then
 * prune removes all but the newest `kept`. list, both latest overloads and prune rebuild their
 * view from the directory on every call, parsing names with snapshotNamed and passing over any
 * file it rejects. The clock comes from the constructor, with the system's local time when none is
 * given.
 */
#include "Snapshots.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <system_error>

#include "SetupFile.h"

namespace varnox::core {
namespace {

constexpr std::string_view extension = ".sdt";
// "2026-12-13_18-20-05", then a letter when that second already has a snapshot.
constexpr std::size_t timeLength = 19;

// Uses each platform's reentrant conversion, which fills `local` rather than a shared static
// buffer; the two calls take their arguments in opposite order.
std::tm systemLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return local;
}

// tm_year counts from 1900 and tm_mon from 0, hence the additions; the zero-padded fields give
// fixed-width text, so names sort as times.
std::string timeStamp(const std::tm& time) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02d-%02d_%02d-%02d-%02d", time.tm_year + 1900,
                  time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    return text.data();
}

bool isDigitAt(std::string_view text, std::size_t at) {
    return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

// The snapshot a file name stands for, or none for a file of another kind.
std::optional<Snapshot> snapshotNamed(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    // A name must be longer than the 19 time characters plus the 4 of ".sdt", which leaves room at
    // least for "_" and a group.
    if (name.size() <= timeLength + extension.size() || !name.ends_with(extension)) return {};
    for (std::size_t i = 0; i < timeLength; ++i) {
        // Positions 4, 7, 10, 13 and 16 hold the separators; their characters are not checked,
        // only that every other position is a digit.
        const bool separator = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        if (!separator && !isDigitAt(name, i)) return {};
    }
    // Searching from position 19 steps over the optional same-second letter: "…_prog.sdt" has its
    // '_' at 19, and a lettered name has it at 20.
    std::size_t groupAt = name.find('_', timeLength);
    if (groupAt == std::string::npos) return {};
    // For a 28-character "…_prog.sdt" with groupAt 19, this takes 28 − 4 − 19 − 1 = 4 characters
    // from 20, i.e. "prog"; an unknown group rejects the file.
    const auto group = parseSnapshotGroup(
        std::string_view(name).substr(groupAt + 1, name.size() - extension.size() - groupAt - 1));
    if (!group) return {};
    std::string time = name.substr(0, timeLength);
    // The letter is not part of `time`, so two snapshots taken in the same second show the same
    // time.
    time[10] = ' ';
    time[13] = time[16] = ':';
    return Snapshot{file, *group, std::move(time)};
}

}  // namespace

// Pls, and any value outside the listed cases, reaches the final return.
std::string_view snapshotGroupName(SnapshotGroup group) {
    switch (group) {
        case SnapshotGroup::Prog:
            return "prog";
        case SnapshotGroup::Cal:
            return "cal";
        case SnapshotGroup::Pls:
            break;
    }
    return "pls";
}

std::optional<SnapshotGroup> parseSnapshotGroup(std::string_view name) {
    for (const SnapshotGroup group :
         {SnapshotGroup::Prog, SnapshotGroup::Cal, SnapshotGroup::Pls}) {
        if (snapshotGroupName(group) == name) return group;
    }
    return std::nullopt;
}

Snapshots::Snapshots(std::filesystem::path folder, LocalTime now)
    : m_folder(std::move(folder)), m_now(now ? std::move(now) : LocalTime(systemLocalTime)) {}

std::filesystem::path Snapshots::folderFor(const Places& places) {
    return places.dataFolder() / "snapshots";
}

// Two downloads in one second get the letters b, c, ... after the time, which keeps the
// names in the order the snapshots were taken.
std::optional<Snapshot> Snapshots::keep(SnapshotGroup group, const SetupRecord& record,
                                        std::string& error) {
    std::error_code code;
    std::filesystem::create_directories(m_folder, code);
    if (code) {
        error = "cannot create the folder " + m_folder.string() + ": " + code.message();
        return std::nullopt;
    }
    const std::string stamp = timeStamp(m_now());
    const std::string tail = "_" + std::string(snapshotGroupName(group)) + std::string(extension);
    std::filesystem::path file = m_folder / (stamp + tail);
    // The unlettered name sorts first because '_' is below 'b', and the letters then rise in the
    // order they are handed out, up to 'z'.
    for (char letter = 'b'; std::filesystem::exists(file, code) && letter <= 'z'; ++letter) {
        file = m_folder / (stamp + letter + tail);
    }
    if (!SetupFile::write(file, record, error)) return std::nullopt;
    // Pruning after the write counts the new snapshot among the `kept`.
    prune();
    // Re-parses the written name to build the returned Snapshot with its group and display time.
    return snapshotNamed(file);
}

std::vector<Snapshot> Snapshots::list() const {
    std::vector<Snapshot> found;
    std::error_code code;
    // A missing or unreadable folder sets `code` and yields no entries, so the list comes back
    // empty instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, code)) {
        if (auto snapshot = snapshotNamed(entry.path())) found.push_back(std::move(*snapshot));
    }
    // Names start with the zero-padded time, so file-name order is oldest first.
    std::sort(found.begin(), found.end(), [](const Snapshot& a, const Snapshot& b) {
        return a.file.filename() < b.file.filename();
    });
    return found;
}

std::optional<Snapshot> Snapshots::latest(SnapshotGroup group) const {
    const auto all = list();
    const auto newest = std::find_if(all.rbegin(), all.rend(), [group](const Snapshot& s) {
        // A Pls request also accepts Prog snapshots, which hold the limit switch; the newest of
        // either wins.
        return s.group == group || (group == SnapshotGroup::Pls && s.group == SnapshotGroup::Prog);
    });
    if (newest == all.rend()) return std::nullopt;
    return *newest;
}

std::optional<Snapshot> Snapshots::latest() const {
    auto all = list();
    if (all.empty()) return std::nullopt;
    return std::move(all.back());
}

// A snapshot that cannot be removed stays; the next download tries again.
void Snapshots::prune() const {
    const auto all = list();
    if (all.size() <= kept) return;
    // Removes the oldest entries until `kept` remain: with 53 files, indices 0, 1 and 2 go.
    for (std::size_t i = 0; i + kept < all.size(); ++i) {
        std::error_code ignored;
        std::filesystem::remove(all[i].file, ignored);
    }
}

}  // namespace varnox::core
