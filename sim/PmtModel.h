#pragma once

#include <cstdint>
#include <deque>
#include <random>

#include "BoardMemory.h"

namespace varnox::sim {

// The PMT as the cans pass it. Good cans read around a level that wanders between 26 and 34,
// about one can in 200 leaks and reads high, and the input offset wanders within +-30. The
// board's PMT cells are figures over the last 36 cans and the last 8 rejects. The tube's output
// climbs steeply with its high voltage: every input scales with the raw gain (B53) to the sixth
// power, relative to the gain the level is set for (234, 1101 V); a gain of 0, never set, leaves
// the inputs as they are. Everything comes from one seeded generator, so the same seed and the
// same cans give the same values.
class PmtModel {
public:
    static constexpr std::size_t recentCans = 36;
    static constexpr std::size_t keptRejects = 8;
    static constexpr int widestOffset = 30;
    static constexpr int levelGain = 234;

    explicit PmtModel(std::uint32_t seed) : m_random(seed) {}

    // The offset wanders on from where memory has it, so a preset or a command moves it.
    void loadOffset(const BoardMemory& memory);
    // The gain the next cans are seen with.
    void loadGain(const BoardMemory& memory);
    // One can past the PMT; true when it leaks, and is rejected.
    bool inspect();
    // The PMT cells as the cans seen so far leave them.
    void writeTo(BoardMemory& memory) const;
    // A finished calibration zeroes the input offset.
    static void zeroOffset(BoardMemory& memory);

private:
    struct Can {
        std::uint8_t input = 0;
        bool rejected = false;
    };

    int below(int bound);
    int step(int odds);
    int amplified(int input) const;
    void remember(std::uint8_t input, bool rejected);
    void writeInputs(BoardMemory& memory) const;
    void writeGoodCans(BoardMemory& memory) const;
    void writeRejects(BoardMemory& memory) const;
    void writeOffset(BoardMemory& memory) const;

    std::mt19937 m_random;
    int m_level = 30;
    int m_offset = 0;
    int m_gain = 0;
    std::deque<Can> m_recent;               // oldest first
    std::deque<std::uint8_t> m_goodInputs;  // oldest first
    std::deque<std::uint8_t> m_rejects;     // newest first
};

}  // namespace varnox::sim
