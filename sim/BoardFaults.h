#pragma once

#include <cstdint>
#include <optional>

#include "link/Clock.h"

namespace varnox::sim {

// Misbehaviour a test or a user can switch on to see how the PC side copes. Every field may
// change while the board is running; it applies from the next byte on. Every field has an
// initialiser, so BoardFaults{.silent = true} names only what differs.
struct BoardFaults {
    // The longest reply delay, in milliseconds, the board's options and commands accept.
    static constexpr std::int64_t longestReplyDelayMs = 60'000;

    // The board has hung: it hears bytes but neither acts on them nor answers.
    bool silent = false;
    // Hangs after answering (or ignoring) the first N bytes it receives.
    std::optional<std::uint64_t> silentAfter{};
    // The answer to the N-th byte of the board's life (counted from 1) comes back with its
    // lowest bit flipped, as line noise would leave it.
    std::optional<std::uint64_t> wrongEchoOn{};
    // Answers attention with this byte instead of 0x55; anything but 0x55 means the board
    // did not take the attention and keeps waiting for one.
    std::optional<std::uint8_t> attentionReply{};
    // Extra time before each answer leaves the board, as a busy board takes.
    link::Duration replyDelay{0};
    // Program mode is refused (its mode byte answered as unknown) even after a load request.
    bool refuseProgramMode = false;
    // The sum answering the N-th record of each program dump (counted from 1) is one too high.
    std::optional<std::uint64_t> wrongSumOnRecord{};
    // The attention byte that ends program mode is answered 0x00 and the board stays in it.
    bool refuseProgramExit = false;
    // The bytes of one cell whose memory no longer takes writes: each write is acknowledged
    // as usual, but the cell keeps the value it had.
    struct StuckCell {
        std::uint16_t firstByte = 0;
        int size = 1;
        bool holds(std::uint16_t address) const {
            return address >= firstByte && address < firstByte + size;
        }
        bool operator==(const StuckCell&) const = default;
    };
    std::optional<StuckCell> stuckCell{};
    // A byte whose answers to memory reads come back with the lowest bit flipped, as line
    // noise would leave them: the next read only, or every other read from now on (so no two
    // readings in a row agree).
    struct NoisyRead {
        std::uint16_t byte = 0;
        bool always = false;
        bool operator==(const NoisyRead&) const = default;
    };
    std::optional<NoisyRead> noisyRead{};

    bool operator==(const BoardFaults&) const = default;
};

}  // namespace varnox::sim
