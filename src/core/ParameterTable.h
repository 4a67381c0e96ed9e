#pragma once

#include <cstdint>
#include <string>

namespace varnox::core {

// What a parameter row means and which values the board may hold there.
struct ParameterDescription {
    std::string name;
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;

    bool allows(std::int64_t value) const { return value >= minimum && value <= maximum; }
};

// Row 0-77 of the set-up record: its meaning ("Leaker reject threshold") and its range, the
// one its entry allows where it has one, else what its cell holds (a bit 0-1, a byte 0-255,
// a word 0-65535, a double word 0-4294967295).
ParameterDescription describeParameter(int row);

}  // namespace varnox::core
