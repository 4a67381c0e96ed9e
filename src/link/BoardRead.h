#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace varnox::link {

// What one read of a board value gave: the value, or none. `linkFailed` tells a failure the
// user has been told of (every later board operation fails until the link is opened again)
// from one the link goes on after: a wrong echo, an address that names no cell, or a read
// refused while another board operation waits in its box.
struct BoardRead {
    std::optional<std::int64_t> value;
    bool linkFailed = false;

    bool succeeded() const { return value.has_value(); }
    // The value as decimal text; empty when the read failed.
    std::string text() const { return value ? std::to_string(*value) : std::string{}; }
};

}  // namespace varnox::link
