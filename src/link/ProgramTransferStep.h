#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "ByteExchange.h"
#include "EventPump.h"
#include "HexRecords.h"
#include "MemoryAccess.h"
#include "ProgramProgress.h"

namespace varnox::link {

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

// What a program dump and a program upload both work with: the link, board memory, the event
// pump, the progress state and its observer, and their boxes' title.
class ProgramTransferStep {
public:
    ProgramTransferStep(ByteExchange& link, MemoryAccess& memory, EventPump& events,
                        ProgramTransferState& state, ProgramTransferObserver*& observer,
                        std::string title)
        : m_link(link),
          m_memory(memory),
          m_events(events),
          m_state(state),
          m_observer(observer),
          m_title(std::move(title)) {}

protected:
    // The address as CurrentProgramAdd shows it: "2000H".
    static std::string addressText(std::uint32_t address) {
        return hexByte(static_cast<std::uint8_t>(address >> 8)) +
               hexByte(static_cast<std::uint8_t>(address & 0xFF)) + "H";
    }
    // An OK box, under the transfer's own title unless another is given.
    void tell(const std::string& text, Icon icon, const std::string& title = {}) {
        m_link.prompter().ask({text, title.empty() ? m_title : title, icon, Buttons::Ok});
    }
    void notify() {
        if (m_observer != nullptr) m_observer->programProgress(m_state, m_bytesDone, m_bytesTotal);
    }

    ByteExchange& m_link;
    MemoryAccess& m_memory;
    EventPump& m_events;
    ProgramTransferState& m_state;
    ProgramTransferObserver*& m_observer;
    std::size_t m_bytesDone = 0;
    std::size_t m_bytesTotal = 0;

private:
    std::string m_title;
};

}  // namespace varnox::link
