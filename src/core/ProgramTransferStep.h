#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "Connection.h"
#include "ProgramProgress.h"
#include "link/EventPump.h"
#include "link/Prompter.h"
#include "link/RSComm.h"

namespace varnox::core {

// Runs its action when it goes out of scope: the flags a transfer raises fall however it ends.
template <typename Action>
class OnScopeExit {
public:
    explicit OnScopeExit(Action action) : m_action(std::move(action)) {}
    ~OnScopeExit() { m_action(); }
    OnScopeExit(const OnScopeExit&) = delete;
    OnScopeExit& operator=(const OnScopeExit&) = delete;

private:
    Action m_action;
};

// What a program dump and a program upload both work with: the held link, the boxes, the event
// pump, the progress state and its observer, and their boxes' title.
class ProgramTransferStep {
public:
    ProgramTransferStep(link::HeldLink& held, Connection& connection, link::Prompter& prompter,
                        link::EventPump& events, ProgramTransferState& state,
                        ProgramTransferObserver* observer, std::string title)
        : m_link(held.exchange),
          m_connection(connection),
          m_memory(held.memory),
          m_programMode(held.programMode),
          m_prompter(prompter),
          m_events(events),
          m_state(state),
          m_observer(observer),
          m_title(std::move(title)) {}

protected:
    // An OK box, under the transfer's own title unless another is given.
    void tell(const std::string& text, link::Icon icon, const std::string& title = {}) {
        m_prompter.ask({text, title.empty() ? m_title : title, icon, link::Buttons::Ok});
    }
    void notify() {
        if (m_observer != nullptr) m_observer->programProgress(m_state, m_bytesDone, m_bytesTotal);
    }

    link::ByteExchange& m_link;
    Connection& m_connection;
    link::MemoryAccess& m_memory;
    link::ProgramMode& m_programMode;
    link::Prompter& m_prompter;
    link::EventPump& m_events;
    ProgramTransferState& m_state;
    ProgramTransferObserver* m_observer;
    std::size_t m_bytesDone = 0;
    std::size_t m_bytesTotal = 0;

private:
    std::string m_title;
};

}  // namespace varnox::core
