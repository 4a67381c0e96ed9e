#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "link/Prompter.h"

namespace varnox::cli {

// Passes every box on and remembers the last one, so that a command can tell a box that
// refused its values from a link that failed. `beforeBox` runs first (a progress bar ends
// its line, so the box starts on its own).
class NotingPrompter final : public link::Prompter {
public:
    explicit NotingPrompter(link::Prompter& inner) : m_inner(inner) {}

    link::Answer ask(const link::Message& message) override {
        if (m_beforeBox) m_beforeBox();
        m_lastBox = message;
        return m_inner.ask(message);
    }

    void setBeforeBox(std::function<void()> beforeBox) { m_beforeBox = std::move(beforeBox); }
    const std::optional<link::Message>& lastBox() const { return m_lastBox; }
    void forget() { m_lastBox.reset(); }

private:
    link::Prompter& m_inner;
    std::function<void()> m_beforeBox;
    std::optional<link::Message> m_lastBox;
};

}  // namespace varnox::cli
