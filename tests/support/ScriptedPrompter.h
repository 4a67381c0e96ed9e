#pragma once

#include <deque>
#include <functional>
#include <ostream>
#include <vector>

#include "link/Clock.h"
#include "link/Prompter.h"

namespace varnox::testing {

// Records every box with the clock time it appeared at and answers from a script. A box
// nobody scripted is answered Cancel (OK for an OK box) and kept in unexpected(), which the
// test fixtures check after each test.
class ScriptedPrompter final : public link::Prompter {
public:
    using Responder = std::function<link::Answer(const link::Message&)>;

    struct Shown {
        link::Message message;
        link::Duration at;
    };

    explicit ScriptedPrompter(const link::Clock* clock = nullptr) : m_clock(clock) {}

    void answer(link::Answer answer) {
        m_script.push_back([answer](const link::Message&) { return answer; });
    }
    void respond(Responder responder) { m_script.push_back(std::move(responder)); }

    link::Answer ask(const link::Message& message) override {
        m_shown.push_back({message, m_clock ? m_clock->now() : link::Duration{}});
        if (m_script.empty()) {
            m_unexpected.push_back(message);
            return message.buttons == link::Buttons::Ok ? link::Answer::Ok : link::Answer::Cancel;
        }
        Responder next = std::move(m_script.front());
        m_script.pop_front();
        return next(message);
    }

    const std::vector<Shown>& shown() const { return m_shown; }
    std::vector<link::Message> messages() const {
        std::vector<link::Message> result;
        for (const auto& s : m_shown) result.push_back(s.message);
        return result;
    }
    bool scriptDone() const { return m_script.empty(); }
    const std::vector<link::Message>& unexpected() const { return m_unexpected; }
    // "title: text" of each unexpected box, for a failure message.
    std::string unexpectedText() const {
        std::string text;
        for (const auto& m : m_unexpected) text += m.title + ": " + m.text + "\n";
        return text;
    }
    void clear() {
        m_shown.clear();
        m_script.clear();
        m_unexpected.clear();
    }

private:
    const link::Clock* m_clock;
    std::deque<Responder> m_script;
    std::vector<Shown> m_shown;
    std::vector<link::Message> m_unexpected;
};

inline void PrintTo(const link::Message& m, std::ostream* os) {
    *os << "{\"" << m.text << "\", \"" << m.title << "\", icon " << static_cast<int>(m.icon)
        << ", buttons " << static_cast<int>(m.buttons) << "}";
}

}  // namespace varnox::testing

namespace varnox::link {
inline void PrintTo(const Message& m, std::ostream* os) {
    varnox::testing::PrintTo(m, os);
}
}  // namespace varnox::link
