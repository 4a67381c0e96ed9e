#pragma once

#include <ostream>

#include "core/TrafficDecoder.h"
#include "core/TrafficText.h"
#include "link/TraceSink.h"

namespace varnox::cli {

// The wire decoded, a line per transaction as it completes: seconds since the link started
// (milliseconds), the kind, the decoded text and the bytes.
class DecodedTrace final : public link::TraceSink {
public:
    DecodedTrace(std::ostream& out, link::Duration origin)
        : m_out(out), m_origin(origin), m_decoder([this](core::TrafficTransaction&& transaction) {
              m_out << core::trafficLine(transaction,
                                         core::trafficSeconds(transaction.at, m_origin))
                    << '\n'
                    << std::flush;
          }) {}

    void traced(link::Duration at, link::TraceDirection direction, std::uint8_t byte) override {
        m_decoder.traced(at, direction, byte);
    }
    void noted(link::Duration at, link::LinkEvent event) override { m_decoder.noted(at, event); }
    void accessing(link::Duration at, const link::CellAccess& access) override {
        m_decoder.accessing(at, access);
    }
    // What is still open, as far as it got (the session ends).
    void flush() { m_decoder.flush(); }

private:
    std::ostream& m_out;
    link::Duration m_origin;
    core::TrafficDecoder m_decoder;
};

}  // namespace varnox::cli
