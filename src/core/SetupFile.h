#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "SetupRecord.h"

namespace varnox::core {

// The .sdt file: one SetupRecord, binary, little-endian, its fields in record order. Texts
// are 8-bit characters with a 16-bit length; each parameter list is preceded by its
// descriptor (dimensions, element count, lower bound).
class SetupFile {
public:
    // A set-up file is under a kilobyte; anything this large is not one, and reading stops
    // here whatever the file claims.
    static constexpr std::size_t MaxBytes = 1024 * 1024;

    static std::string encode(const SetupRecord& record);
    // The record the bytes hold, or nothing when they are not a whole, sane set-up file.
    // Rows beyond the last parameter are checked and dropped; bytes after the setpoints
    // are ignored, as older programs left them when saving over a longer file.
    static std::optional<SetupRecord> decode(std::string_view bytes);

    // Nothing when the file cannot be read or is not a set-up file; `error` then says why.
    static std::optional<SetupRecord> read(const std::filesystem::path& path, std::string& error);
    // Writes a temporary file beside `path` and renames it over the old file, so a failed
    // save leaves the old file as it was. False with `error` set on failure.
    static bool write(const std::filesystem::path& path, const SetupRecord& record,
                      std::string& error);
};

}  // namespace varnox::core
