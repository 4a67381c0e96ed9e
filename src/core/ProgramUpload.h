#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FileSetWrite.h"
#include "ProgramFiles.h"
#include "ProgramTransferStep.h"
#include "link/BoardType.h"

namespace varnox::core {

// Reads a board's program back into the selected program file set: the revision file, the
// configuration file (boards that take one) and the HEX file. Nothing is written unless the
// whole upload succeeded, and then the files together (see FileSetWrite), so a failed or
// stopped upload leaves the old files as they were; only a rename failing partway leaves some
// replaced, and the user is told which.
class ProgramUpload : public ProgramTransferStep {
public:
    // Cells FF00H-FFFFH cannot be read: an address high byte of 0xFF at a command boundary is
    // the attention byte, which pulls the board out of read mode.
    static constexpr std::uint32_t lastReadableAddress = 0xFEFF;

    ProgramUpload(link::HeldLink& held, Connection& connection, link::Prompter& prompter,
                  link::EventPump& events, ProgramTransferState& state,
                  ProgramTransferObserver* observer)
        : ProgramTransferStep(held, connection, prompter, events, state, observer,
                              "Program Upload") {}

    // Reads every record a second time; a byte that differs is read until two readings in a
    // row agree (see readSettled), or the upload fails naming its address.
    void setVerify(bool verify) { m_verify = verify; }

    // Does nothing unless InUploadMode is set; clears it. True when the files were written.
    bool run(const ProgramSelection& selection);
    // The last run was stopped through the observer.
    bool stopped() const { return m_stopped; }
    // The files the last run replaced although it failed: a rename failed partway. Empty when
    // it failed before it replaced any.
    const std::vector<std::filesystem::path>& partlyReplaced() const { return m_partlyReplaced; }

private:
    // The texts of the files to write.
    struct Files {
        std::string revision;
        std::optional<std::string> configuration;
        int value8189 = 0;
        std::string hex;
    };

    std::optional<link::ProgramMemoryRange> plannedRange(const ProgramSelection& selection);
    bool readIdentity(Files& files);
    bool readConfiguration(int boardType, Files& files);
    bool configurationFits(const Files& files);
    bool readMemory(const link::ProgramMemoryRange& range, Files& files);
    std::optional<int> readByte(std::uint32_t address);
    bool readRecord(std::uint32_t block, std::array<std::uint8_t, 16>& data);
    bool settleRecord(std::uint32_t block, std::array<std::uint8_t, 16>& data);
    bool writeFiles(const ProgramSelection& selection, const Files& files);
    void tellWriteFailure(const std::filesystem::path& file, const FileWriteError& error,
                          std::vector<std::filesystem::path> kept);
    bool failed();

    bool m_verify = false;
    bool m_stopped = false;
    std::vector<std::filesystem::path> m_partlyReplaced;
};

}  // namespace varnox::core
