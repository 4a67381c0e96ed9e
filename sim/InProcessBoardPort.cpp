#include "InProcessBoardPort.h"

#include <algorithm>

namespace varnox::sim {
namespace {

constexpr int bitsPerByte = 10;
constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;

// Numbered as a serial port's "invalid port number" error, which a missing device gives.
link::PortError deviceGone() {
    return {8002, "InProcessBoardPort", "The serial device is not present."};
}

}  // namespace

InProcessBoardPort::InProcessBoardPort(Board& board, link::ManualClock& clock, int baud)
    : m_board(board), m_clock(clock), m_baud(baud) {}

std::optional<link::PortError> InProcessBoardPort::setPortNumber(int port) {
    m_portNumber = port;
    return std::nullopt;
}

std::optional<link::PortError> InProcessBoardPort::setSettings(const std::string& settings) {
    if (m_settingsRefusal) {
        auto error = std::move(*m_settingsRefusal);
        m_settingsRefusal.reset();
        return error;
    }
    m_settings = settings;
    return std::nullopt;
}

std::optional<link::PortError> InProcessBoardPort::open() {
    if (m_unplugged) return deviceGone();
    if (m_openFailure) {
        auto error = std::move(*m_openFailure);
        m_openFailure.reset();
        return error;
    }
    m_open = true;
    return std::nullopt;
}

// A closed port hears nothing, so whatever was still coming is lost.
void InProcessBoardPort::close() {
    m_open = false;
    m_inFlight.clear();
}

// Bytes still on the wire are not in the receive buffer yet; they arrive later.
void InProcessBoardPort::clearReceive() {
    while (!m_inFlight.empty() && hasArrived(m_inFlight.front())) m_inFlight.pop_front();
}

std::size_t InProcessBoardPort::bytesWaiting() {
    return static_cast<std::size_t>(std::count_if(
        m_inFlight.begin(), m_inFlight.end(), [this](const InFlight& b) { return hasArrived(b); }));
}

bool InProcessBoardPort::write(std::span<const std::uint8_t> bytes) {
    if (m_unplugged || !m_open) return false;
    for (const std::uint8_t byte : bytes) {
        if (m_unplugAfter && (*m_unplugAfter)-- == 0) {
            m_unplugAfter.reset();
            m_unplugged = true;
            return false;
        }
        deliver(byte);
    }
    return true;
}

link::ReadResult InProcessBoardPort::readByte(link::Duration timeout) {
    if (m_unplugged || !m_open) return link::ReadResult::failed();
    const link::Duration deadline = m_clock.now() + std::max(timeout, link::Duration::zero());
    if (m_inFlight.empty() || m_inFlight.front().arrival > deadline) {
        m_clock.advanceTo(deadline);
        return link::ReadResult::timedOut();
    }
    const InFlight next = m_inFlight.front();
    m_inFlight.pop_front();
    m_clock.advanceTo(next.arrival);
    return link::ReadResult::received(next.byte);
}

link::Duration InProcessBoardPort::byteTime() const {
    return link::Duration(bitsPerByte * nanosecondsPerSecond / m_baud);
}

void InProcessBoardPort::deliver(std::uint8_t byte) {
    const link::Duration sentAt = m_clock.now();
    record({sentAt, Direction::ToBoard, byte});
    m_answers.clear();
    m_board.receive(byte, m_answers);
    // The byte takes one byte time to reach the board and its answer one more to come back.
    const link::Duration earliest = sentAt + 2 * byteTime() + m_board.faults().replyDelay;
    for (const std::uint8_t answer : m_answers) queueAnswer(answer, earliest);
}

// The line back carries one byte at a time, so an answer queues behind the one before it.
void InProcessBoardPort::queueAnswer(std::uint8_t byte, link::Duration earliest) {
    link::Duration arrival = earliest;
    if (!m_inFlight.empty()) arrival = std::max(arrival, m_inFlight.back().arrival + byteTime());
    m_inFlight.push_back({arrival, byte});
    record({arrival, Direction::FromBoard, byte});
}

// Kept in time order; an answer logged ahead of a later write still sorts by its arrival.
void InProcessBoardPort::record(WireEvent event) {
    const auto at = std::upper_bound(m_wire.begin(), m_wire.end(), event.at,
                                     [](link::Duration t, const WireEvent& e) { return t < e.at; });
    m_wire.insert(at, event);
}

std::vector<std::uint8_t> InProcessBoardPort::wireBytes(Direction direction) const {
    std::vector<std::uint8_t> bytes;
    for (const WireEvent& event : m_wire) {
        if (event.direction == direction) bytes.push_back(event.byte);
    }
    return bytes;
}

}  // namespace varnox::sim
