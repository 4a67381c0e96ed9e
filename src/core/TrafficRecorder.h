#pragma once

#include "TrafficDecoder.h"
#include "TrafficRing.h"

namespace varnox::core {

// Decodes the link's traffic into a bounded ring, and does nothing else on the link's path:
// whoever shows the ring reads it at its own pace.
class TrafficRecorder final : public link::TraceSink {
public:
    explicit TrafficRecorder(std::size_t byteBound = TrafficRing::defaultByteBound)
        : m_ring(byteBound), m_decoder([this](TrafficTransaction&& transaction) {
              m_ring.push(std::move(transaction));
          }) {}
    TrafficRecorder(const TrafficRecorder&) = delete;
    TrafficRecorder& operator=(const TrafficRecorder&) = delete;

    void traced(link::Duration at, link::TraceDirection direction, std::uint8_t byte) override {
        m_decoder.traced(at, direction, byte);
    }
    void noted(link::Duration at, link::LinkEvent event) override { m_decoder.noted(at, event); }
    void accessing(link::Duration at, const link::CellAccess& access) override {
        m_decoder.accessing(at, access);
    }

    TrafficRing& ring() { return m_ring; }
    const TrafficRing& ring() const { return m_ring; }

private:
    TrafficRing m_ring;
    TrafficDecoder m_decoder;
};

}  // namespace varnox::core
