#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ChannelRecall.h"
#include "SetupRecord.h"

namespace varnox::core {

// What a change notice of the working record reports.
enum class SetupChange {
    // Values set one by one: an entry, a recalled or cleared channel, the resolver offset.
    Edited,
    // A parameter upload filled the record with the board's values.
    Uploaded,
    // New or Open replaced the record (an Open turned down at its version question too: the
    // windows show the record afresh either way).
    Replaced,
};

// The working set-up and its file: the four records (working, saved, default, opened), the
// file's path and title, and whether it has a file at all. Every change of the working
// record goes through this object and is announced once to its observers.
class SetupDocument {
public:
    using Observer = std::function<void(SetupChange)>;

    // The built-in defaults in the working and the saved record; no file yet.
    SetupDocument();

    void addObserver(Observer observer);

    const SetupRecord& CurrentSetup() const { return m_current; }
    const SetupRecord& SavedSetup() const { return m_saved; }
    const SetupRecord& DefaultSetup() const { return m_default; }
    const SetupRecord& OpenedSetup() const { return m_opened; }

    // The set-up has no file: Save must ask for one.
    bool SetupUntitled() const { return m_untitled; }
    // The file's full path; before any file the folder with "*.sdt", where Open starts.
    const std::filesystem::path& path() const { return m_path; }
    // The file's name without its folder, as the file dialog gave it; empty until a file is
    // opened or saved.
    const std::string& title() const { return m_title; }
    // The file part of the main window's caption: "[unnamed]" or "[title]".
    std::string caption() const;
    // Whether the working record has changes worth the save question.
    bool isModified() const;
    // When the working set-up was made new or opened from its file: the report's change
    // journal section begins there.
    std::chrono::system_clock::time_point openedAt() const { return m_openedAt; }

    // Open first lists the set-up files of `folder`.
    void startIn(const std::filesystem::path& folder);

    // Edits of the working record; rows or entries outside the record are ignored.
    void setParameter(int row, std::int32_t value);
    // Entry 0-7 is the ON point of channels 0-7, entry 8-15 their OFF point.
    void setSetpoint(int entry, std::int16_t value);
    void setChannelSetpoints(int channel, ChannelSetpoints setpoints);
    void setChannelCount(std::int16_t count);
    void setScaleFactor(std::int16_t factor);
    void setPlsOffset(std::int16_t offset);
    void setPlsProgram(std::int16_t program);
    void setAdvance(int channel, std::int16_t advance);
    // The record a parameter upload filled, from a copy of the working record.
    void takeUpload(SetupRecord record);

    // File > New, once the unsaved changes are settled: the defaults, without a file.
    void newSetup();

    // How reading a file for Open turned out.
    struct OpenResult {
        enum class Verdict { Unreadable, OtherVersion, SameVersion };
        Verdict verdict = Verdict::Unreadable;
        // Why the file cannot be used (Unreadable).
        std::string error;
    };
    // Reads the file into the opened record (emptied first); the working record is untouched.
    OpenResult open(const std::filesystem::path& file);
    // The opened file is taken under its name: the name, then ApplyOpenedSetup.
    void acceptOpened(const std::filesystem::path& file, std::string title);
    // The opened record, cut or filled to the 78 rows, becomes the working and the saved one.
    void ApplyOpenedSetup();
    // The user turned the opened file down: everything stays, but the windows are told as
    // after any Open.
    void declineOpened();

    // Writes the working record, with this build's version tag, to the file. False with
    // `error` set when it could not be written: the record then still counts as unsaved.
    bool save(std::string& error);
    // Save under a new name; a failed save keeps the name the set-up had.
    bool saveAs(const std::filesystem::path& file, std::string title, std::string& error);

private:
    void announce(SetupChange change);
    void editWorking(const std::function<void(SetupRecord&)>& edit);

    SetupRecord m_default;
    SetupRecord m_current;
    SetupRecord m_saved;
    SetupRecord m_opened;
    std::filesystem::path m_path;
    std::string m_title;
    bool m_untitled = true;
    std::chrono::system_clock::time_point m_openedAt = std::chrono::system_clock::now();
    std::vector<Observer> m_observers;
};

}  // namespace varnox::core
