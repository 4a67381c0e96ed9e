#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace varnox::link {

class ByteExchange;
class MemoryAccess;

// The board's identity area, where a program dump stamps the program it loaded: bytes
// 61424-61431 hold the program ident (padded with character 0), 61432 its checksum and
// 61433 its revision.
// Ident bytes below this are control bytes, not part of the name shown.
inline constexpr std::uint8_t firstPrintableByte = 32;

struct IdentityArea {
    static constexpr int firstByte = 61424;
    static constexpr int identLength = 8;
    static constexpr int size = identLength + 2;
    static constexpr int checksumByte = firstByte + identLength;
    static constexpr int revisionByte = checksumByte + 1;

    // A byte whose read failed, or was not made after a link failure, stays empty.
    std::array<std::optional<std::uint8_t>, size> bytes{};

    bool complete() const;
    // The ident bytes above 31, as characters: padding and failed reads drop out.
    std::string printableIdent() const;
    // Decimal text, empty when the byte was not read.
    std::string checksumText() const { return byteText(identLength); }
    std::string revisionText() const { return byteText(identLength + 1); }

private:
    std::string byteText(int index) const;
};

// Reads the area byte by byte while the link has not failed.
IdentityArea readIdentityArea(MemoryAccess& memory, const ByteExchange& link);

}  // namespace varnox::link
