/*
 * Keeps the working set-up record beside its saved, default and opened copies, and routes every
 * change to it through one place that then notifies the observers. Single edits pass through
 * editWorking and announce Edited, an upload announces Uploaded, and New or an accepted or
 * declined Open announce Replaced. Open takes two steps: open reads a file into the opened record
 * and reports its version, then acceptOpened or declineOpened settles it. Saving writes a tagged
 * copy, and only on success moves the working record's tag and the saved record forward, which
 * isModified compares against.
 */
#include "SetupDocument.h"

#include <utility>

#include "FileNameCaption.h"
#include "SetupFile.h"

namespace varnox::core {
namespace {

// Sixteen setpoint entries split into eight ON and eight OFF entries, so channel c's OFF entry
// sits at c + 8.
constexpr int SetpointCount = 16;
// Each channel has an ON entry and, this many entries on, an OFF entry.
constexpr int TimingChannels = SetpointCount / 2;

bool isChannel(int channel) {
    return channel >= 0 && channel < TimingChannels;
}

}  // namespace

SetupDocument::SetupDocument()
    : m_default(defaultSetupRecord()), m_current(m_default), m_saved(m_default) {}

void SetupDocument::addObserver(Observer observer) {
    m_observers.push_back(std::move(observer));
}

void SetupDocument::announce(SetupChange change) {
    for (const Observer& observer : m_observers) observer(change);
}

std::string SetupDocument::caption() const {
    return m_untitled ? std::string(UntitledCaption) : fileNameCaption(m_title);
}

bool SetupDocument::isModified() const {
    // A working record whose tag is not this build's, such as one opened from another version,
    // counts as modified until saved, because setupChanged checks the tag first.
    return setupChanged(m_current, m_saved);
}

void SetupDocument::startIn(const std::filesystem::path& folder) {
    // save writes to m_path as it stands, so m_path must hold a real file before save is called;
    // this pattern is only where Open begins.
    m_path = folder / "*.sdt";
}

// ---- edits -----------------------------------------------------------------------------------

void SetupDocument::editWorking(const std::function<void(SetupRecord&)>& edit) {
    // The edit runs first and then one Edited notice goes out, so observers always see the changed
    // record.
    edit(m_current);
    announce(SetupChange::Edited);
}

void SetupDocument::setParameter(int row, std::int32_t value) {
    // The bound is the working record's own row count, which is 78 after the defaults or an
    // applied Open; an out-of-range row changes nothing and sends no notice.
    if (row < 0 || row >= static_cast<int>(m_current.ParamValue.size())) return;
    editWorking([&](SetupRecord& r) { r.ParamValue[static_cast<std::size_t>(row)] = value; });
}

void SetupDocument::setSetpoint(int entry, std::int16_t value) {
    if (entry < 0 || entry >= SetpointCount) return;
    editWorking([&](SetupRecord& r) { r.Setpoint[static_cast<std::size_t>(entry)] = value; });
}

void SetupDocument::setChannelSetpoints(int channel, ChannelSetpoints setpoints) {
    if (!isChannel(channel)) return;
    editWorking([&](SetupRecord& r) {
        // Channel 2, for example, writes entry 2 (ON) and entry 10 (OFF) within one edit and one
        // notice.
        r.Setpoint[static_cast<std::size_t>(channel)] = static_cast<std::int16_t>(setpoints.on);
        r.Setpoint[static_cast<std::size_t>(channel + TimingChannels)] =
            static_cast<std::int16_t>(setpoints.off);
    });
}

void SetupDocument::setChannelCount(std::int16_t count) {
    editWorking([&](SetupRecord& r) { r.ChannelCount = count; });
}

void SetupDocument::setScaleFactor(std::int16_t factor) {
    editWorking([&](SetupRecord& r) { r.ScaleFactor = factor; });
}

void SetupDocument::setPlsOffset(std::int16_t offset) {
    editWorking([&](SetupRecord& r) { r.PlsOffset = offset; });
}

void SetupDocument::setPlsProgram(std::int16_t program) {
    editWorking([&](SetupRecord& r) { r.PlsProgram = program; });
}

void SetupDocument::setAdvance(int channel, std::int16_t advance) {
    if (!isChannel(channel)) return;
    editWorking([&](SetupRecord& r) { r.Advance[static_cast<std::size_t>(channel)] = advance; });
}

void SetupDocument::takeUpload(SetupRecord record) {
    // The saved record is left alone, so isModified reports any difference the board's values
    // brought.
    m_current = std::move(record);
    announce(SetupChange::Uploaded);
}

// ---- files -----------------------------------------------------------------------------------

// The path and title stay: Open starts at the file last used.
void SetupDocument::newSetup() {
    m_current = m_default;
    // Saved equals working, so a new set-up starts unmodified.
    m_saved = m_current;
    m_untitled = true;
    m_openedAt = std::chrono::system_clock::now();
    announce(SetupChange::Replaced);
}

SetupDocument::OpenResult SetupDocument::open(const std::filesystem::path& file) {
    // Emptied first, so a failed read leaves no earlier file's record behind.
    m_opened = SetupRecord{};
    OpenResult result;
    auto record = SetupFile::read(file, result.error);
    if (!record) return result;
    m_opened = std::move(*record);
    // Only the tag decides the verdict; the record is kept either way for the caller's version
    // question.
    result.verdict = m_opened.VersionTag == ProgramVersionTag() ? OpenResult::Verdict::SameVersion
                                                                : OpenResult::Verdict::OtherVersion;
    return result;
}

void SetupDocument::acceptOpened(const std::filesystem::path& file, std::string title) {
    m_path = file;
    m_title = std::move(title);
    ApplyOpenedSetup();
}

// Older files have fewer rows: the missing ones get no address and value 0.
void SetupDocument::ApplyOpenedSetup() {
    // resize also cuts a longer list down to 78 rows, so the working record always has exactly
    // ParamCount rows afterwards.
    m_opened.ParamAddress.resize(ParamCount);
    m_opened.ParamValue.resize(ParamCount, 0);
    m_current = m_opened;
    m_saved = m_current;
    m_untitled = false;
    m_openedAt = std::chrono::system_clock::now();
    announce(SetupChange::Replaced);
}

void SetupDocument::declineOpened() {
    announce(SetupChange::Replaced);
}

// The record goes out with this build's tag; the working record takes the tag only once
// the file is written, so a failed save leaves it counted as unsaved.
bool SetupDocument::save(std::string& error) {
    SetupRecord record = m_current;
    record.VersionTag = ProgramVersionTag();
    if (!SetupFile::write(m_path, record, error)) return false;
    m_current.VersionTag = record.VersionTag;
    m_saved = m_current;
    return true;
}

bool SetupDocument::saveAs(const std::filesystem::path& file, std::string title,
                           std::string& error) {
    // The old untitled flag, path and title are swapped out before save because save writes to
    // m_path; each is put back if the write fails.
    const bool untitled = std::exchange(m_untitled, false);
    std::filesystem::path path = std::exchange(m_path, file);
    std::string oldTitle = std::exchange(m_title, std::move(title));
    if (save(error)) return true;
    m_untitled = untitled;
    m_path = std::move(path);
    m_title = std::move(oldTitle);
    return false;
}

}  // namespace varnox::core
