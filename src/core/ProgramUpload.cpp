#include "ProgramUpload.h"

#include <algorithm>
#include <array>

#include "BoardCells.h"
#include "HexRecords.h"
#include "RowVerification.h"
#include "core/FileFault.h"

namespace varnox::core {
namespace {

using link::Icon;
using link::IdentityArea;
using Kind = ProgramFileFault::Kind;
using Step = ProgramFileFault::Step;

constexpr std::uint32_t recordSize = 16;
const std::string notCompleteText = "Program Upload Not Complete!\r\n\r\nHEX file not created.";

}  // namespace

bool ProgramUpload::run(const ProgramSelection& selection) {
    m_state.ReadingIdent = false;
    if (!m_state.InUploadMode) return false;
    const OnScopeExit lower([this] { m_state.InUploadMode = m_state.ReadingIdent = false; });
    m_stopped = false;
    m_partlyReplaced.clear();
    if (!m_link.OnlineMode) {
        tell("Program is Currently OFFLINE.\r\n\r\nSwitch to ONLINE MODE to Continue.",
             Icon::Information);
        return false;
    }
    const auto range = plannedRange(selection);
    if (!range) return false;
    Files files;
    if (!readIdentity(files) || !readConfiguration(selection.boardType, files)) return failed();
    if (!configurationFits(files)) return false;
    if (!readMemory(*range, files)) return failed();
    if (!writeFiles(selection, files)) return false;
    const bool pageLeftOut = range->last() > lastReadableAddress;
    tell(pageLeftOut ? "Program Upload Complete!\r\n\r\nAddresses FF00H to FFFFH Cannot be Read "
                       "From the Target Board and are Not in the HEX File."
                     : "Program Upload Complete!",
         Icon::Information);
    m_connection.markMode(true);
    return true;
}

// The board's program memory by the program file's board type, read afresh; nothing (told)
// when there is no file to write to or no memory to read.
std::optional<link::ProgramMemoryRange> ProgramUpload::plannedRange(
    const ProgramSelection& selection) {
    std::optional<int> boardType;
    if (selection.selected) {
        auto read = readBoardType(selection.files.program);
        if (const auto* fault = std::get_if<core::FileFault>(&read)) {
            m_prompter.ask(programFileMessage(
                {Kind::ProgramUnreadable, Step::UploadProgram, selection.files.program, *fault}));
        } else {
            boardType = std::get<std::optional<int>>(read);
        }
    }
    if (!boardType) {
        tell(notCompleteText, Icon::Critical);
        return std::nullopt;
    }
    const auto range = link::programMemoryRange(*boardType);
    if (!range) {
        m_prompter.ask(programFileMessage(
            {Kind::NotUploadable, Step::UploadProgram, selection.files.program}));
    }
    return range;
}

std::optional<int> ProgramUpload::readByte(std::uint32_t address) {
    if (m_link.CommError) return std::nullopt;
    const auto value = m_memory.read("B" + std::to_string(address));
    if (!value) return std::nullopt;
    return static_cast<int>(*value);
}

bool ProgramUpload::readIdentity(Files& files) {
    m_state.ReadingIdent = true;
    notify();
    IdentityArea area;
    for (int i = 0; i < IdentityArea::size; ++i) {
        const auto value = readByte(static_cast<std::uint32_t>(IdentityArea::firstByte + i));
        if (!value) return false;
        area.bytes[i] = static_cast<std::uint8_t>(*value);
    }
    m_state.ReadingIdent = false;
    files.revision = revisionFileLine(area);
    return true;
}

bool ProgramUpload::readConfiguration(int boardType, Files& files) {
    if (!link::hasConfigurationFile(boardType)) return true;
    std::array<int, 3> bytes{};
    const std::uint32_t addresses[] = {cells::configurationByte36, cells::configurationByte39,
                                       cells::configurationByte40};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto value = readByte(addresses[i]);
        if (!value) return false;
        bytes[i] = *value;
    }
    files.value8189 = bytes[1];
    files.configuration = configurationFileLine(boardType, bytes[0], bytes[1], bytes[2]);
    return true;
}

// The configuration file holds byte 8189 as one digit: a larger value would be read back as
// another one and shift the code after it, so the file would restore a different board.
bool ProgramUpload::configurationFits(const Files& files) {
    if (!files.configuration || files.value8189 <= largestConfigurationValue) return true;
    ProgramFileFault fault{Kind::ConfigurationValueTooLarge, Step::UploadProgram};
    fault.value = files.value8189;
    m_prompter.ask(programFileMessage(fault));
    return false;
}

// One record of 16 bytes at a time, in address order, up to the last cell read mode reaches.
bool ProgramUpload::readMemory(const link::ProgramMemoryRange& range, Files& files) {
    const std::uint32_t last = std::min(range.last(), lastReadableAddress);
    m_bytesDone = 0;
    m_bytesTotal = last + 1 - range.first;
    m_state.CurrentProgramAdd = " ";
    for (std::uint32_t block = range.first; block <= last; block += recordSize) {
        m_state.CurrentProgramAdd = hexAddressText(block);
        notify();
        m_events.letEventsRun();
        if (m_observer != nullptr && m_observer->stopRequested()) {
            m_stopped = true;
            return false;
        }
        std::array<std::uint8_t, recordSize> data{};
        if (!readRecord(block, data)) return false;
        if (m_verify && !settleRecord(block, data)) return false;
        files.hex += hexDataRecord(static_cast<std::uint16_t>(block), data) + "\r\n";
        m_bytesDone += recordSize;
    }
    files.hex += std::string(hexEndRecord) + "\r\n";
    notify();
    return true;
}

bool ProgramUpload::readRecord(std::uint32_t block, std::array<std::uint8_t, recordSize>& data) {
    for (std::uint32_t k = 0; k < recordSize; ++k) {
        const auto value = readByte(block + k);
        if (!value) return false;
        data[k] = static_cast<std::uint8_t>(*value);
    }
    return true;
}

// The record read a second time; each byte that differs is read again until it settles. The
// protocol has no check on a data byte, so this is what tells line noise from the program.
bool ProgramUpload::settleRecord(std::uint32_t block, std::array<std::uint8_t, recordSize>& data) {
    std::array<std::uint8_t, recordSize> again{};
    if (!readRecord(block, again)) return false;
    for (std::uint32_t k = 0; k < recordSize; ++k) {
        if (again[k] == data[k]) continue;
        SettledRead<std::int64_t> read{.readings = {data[k], again[k]}};
        for (int extra = 0; extra < extraReadings; ++extra) {
            const auto value = readByte(block + k);
            if (!value) return false;
            read.readings.push_back(*value);
            if (*value == read.readings[read.readings.size() - 2]) break;
        }
        const std::int64_t last = read.readings.back();
        if (last != read.readings[read.readings.size() - 2]) {
            m_prompter.ask(
                unsettledMessage(hexAddressText(block + k), readingsText(read.readings)));
            return false;
        }
        data[k] = static_cast<std::uint8_t>(last);
    }
    return true;
}

// All three files or none: each is written beside the file it replaces before any is renamed
// over it. The HEX file first: it is the largest, so a full disk shows before the others are
// written.
bool ProgramUpload::writeFiles(const ProgramSelection& selection, const Files& files) {
    std::vector<std::pair<const std::filesystem::path*, const std::string*>> writes{
        {&selection.files.hex, &files.hex}, {&selection.files.revision, &files.revision}};
    if (files.configuration)
        writes.push_back({&selection.files.configuration, &*files.configuration});
    FileSetWrite set;
    for (const auto& [path, text] : writes) {
        if (const auto error = set.stage(*path, *text)) {
            tellWriteFailure(*path, *error, {});
            return false;
        }
    }
    if (const auto failure = set.commit()) {
        // The renames go in order: the files after those replaced are the old ones.
        m_partlyReplaced = set.replaced();
        std::vector<std::filesystem::path> kept;
        for (std::size_t i = m_partlyReplaced.size(); i < writes.size(); ++i) {
            kept.push_back(*writes[i].first);
        }
        tellWriteFailure(failure->file, failure->error, kept);
        return false;
    }
    return true;
}

void ProgramUpload::tellWriteFailure(const std::filesystem::path& file, const FileWriteError& error,
                                     std::vector<std::filesystem::path> kept) {
    ProgramFileFault fault{Kind::WriteFailed, Step::UploadProgram, file, core::fileFaultFor(error)};
    fault.replaced = m_partlyReplaced;
    fault.kept = std::move(kept);
    m_prompter.ask(programFileMessage(fault));
}

// A stop asked for by the user is no failure to report.
bool ProgramUpload::failed() {
    if (m_stopped) return false;
    tell(notCompleteText, Icon::Critical);
    m_connection.markMode(false);
    return false;
}

}  // namespace varnox::core
