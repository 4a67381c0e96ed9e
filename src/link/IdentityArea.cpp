/*
 * Reads the identity area one byte at a time through MemoryAccess and turns it into display text.
 * Each byte is held as an optional, so an unread byte shows as missing rather than as zero.
 */
#include "IdentityArea.h"

#include <algorithm>

#include "ByteExchange.h"
#include "MemoryAccess.h"

namespace varnox::link {

bool IdentityArea::complete() const {
    return std::all_of(bytes.begin(), bytes.end(), [](const auto& b) { return b.has_value(); });
}

std::string IdentityArea::printableIdent() const {
    std::string ident;
    for (int i = 0; i < identLength; ++i) {
        if (bytes[i] && *bytes[i] >= firstPrintableByte) ident += static_cast<char>(*bytes[i]);
    }
    return ident;
}

std::string IdentityArea::byteText(int index) const {
    return bytes[index] ? std::to_string(*bytes[index]) : std::string{};
}

IdentityArea readIdentityArea(MemoryAccess& memory, const ByteExchange& link) {
    IdentityArea area;
    for (int i = 0; i < IdentityArea::size && !link.CommError; ++i) {
        // Addresses run from "B61424" to "B61433"; a failed read leaves that byte empty.
        const auto value = memory.read("B" + std::to_string(IdentityArea::firstByte + i));
        if (value) area.bytes[i] = static_cast<std::uint8_t>(*value);
    }
    return area;
}

}  // namespace varnox::link
