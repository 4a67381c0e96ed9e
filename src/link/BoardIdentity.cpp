#include "BoardIdentity.h"

namespace varnox::link {

int BoardIdentity::firmwareRevision() {
    if (!m_exchange.OnlineMode || m_exchange.CommError) return noRevision;
    // A failed read is no revision, not revision 0.
    const auto value = m_memory.read(firmwareRevisionCell);
    return value ? static_cast<int>(*value) : noRevision;
}

int BoardIdentity::faultCode() {
    return static_cast<int>(m_memory.read(faultCodeCell).value_or(0));
}

}  // namespace varnox::link
