#pragma once

#include <string>
#include <string_view>

namespace varnox::link {

// A write to the board as the link finished it: what was written where, on whose behalf,
// and how it ended.
struct BoardWrite {
    // The window or command the write was made for ("PMT Set-Up", "varnox-cli write").
    std::string source;
    // The cell address ("W1108") or the limit-switch target ("PLS channel 3").
    std::string target;
    // What the caller knew the target held before; empty when it did not know.
    std::string oldValue;
    // The value written, or what a limit-switch command did ("ON 100 OFF 200").
    std::string newValue;
    // "written", "refused" (the entry was refused, nothing was sent) or "failed".
    std::string result;
};

// Told of every write the link finishes, refused and failed ones included. Called on the
// link's thread after the write; it must not use the link.
class WriteObserver {
public:
    virtual ~WriteObserver() = default;
    virtual void boardWritten(const BoardWrite& write) = 0;
};

}  // namespace varnox::link
