#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BoardMemory.h"

namespace varnox::sim {

// Cell values to put into the board's memory before it starts, as ADDR=VALUE lines
// ("W100=1234", "F18=1", "D1100=123456789"). Later entries win over earlier ones.
class Presets {
public:
    struct Entry {
        link::BoardAddress address;
        std::int64_t value = 0;
    };

    // One ADDR=VALUE; on failure an error message naming `source` and nothing is added.
    std::optional<std::string> add(std::string_view assignment, std::string_view source);
    // Lines of ADDR=VALUE; blank lines and # comments are skipped. On failure the message
    // names the file and line and nothing from the file is kept.
    std::optional<std::string> addLines(std::string_view text, std::string_view fileName);
    std::optional<std::string> addFile(const std::filesystem::path& file);

    void applyTo(BoardMemory& memory) const;
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    static std::optional<std::string> parse(std::string_view assignment, Entry& entry);

    std::vector<Entry> m_entries;
};

}  // namespace varnox::sim
