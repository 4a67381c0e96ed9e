/*
 * Converts a SetupRecord to and from the .sdt byte layout and reads or writes it as a whole file.
 * encode walks the record's fields in order through ByteWriter, and decode walks the same order
 * through ByteReader. During decode, readAddresses, readValues and readLimitSwitch each fail the
 * whole decode at the first short or out-of-bounds field. read caps the file at MaxBytes and turns
 * each failure into a message for the user; write hands the encoded bytes to writeFileWhole.
 */
#include "SetupFile.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <utility>

#include "core/FileAccess.h"

namespace varnox::core {
namespace {

// Reads little-endian fields from the front of the bytes. Every read checks what is left,
// so no length or count found in a damaged file can lead past the end.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : m_bytes(bytes) {}

    std::size_t remaining() const { return m_bytes.size() - m_pos; }

    // Bytes are assembled low byte first into the unsigned twin of T and then cast back: for
    // std::int16_t, bytes 0x34 0x12 give 0x1234 and 0xFF 0xFF give -1. A short read leaves out and
    // the position unchanged.
    template <typename T>
    bool number(T& out) {
        using Unsigned = std::make_unsigned_t<T>;
        if (remaining() < sizeof(T)) return false;
        Unsigned value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            const auto byte = static_cast<unsigned char>(m_bytes[m_pos + i]);
            value = static_cast<Unsigned>(value | static_cast<Unsigned>(byte) << (8 * i));
        }
        m_pos += sizeof(T);
        out = static_cast<T>(value);
        return true;
    }

    bool text(std::string_view& out) {
        std::uint16_t length = 0;
        // A length of 0 gives an empty view; a length running past the end fails with the position
        // already past the two-byte length field, which decode treats as a failed file.
        if (!number(length) || remaining() < length) return false;
        // The view points into the caller's bytes, so it must be copied before those bytes go
        // away; decode and readAddresses copy each one into the record.
        out = m_bytes.substr(m_pos, length);
        m_pos += length;
        return true;
    }

private:
    std::string_view m_bytes;
    std::size_t m_pos = 0;
};

class ByteWriter {
public:
    template <typename T>
    void number(T value) {
        // Writes low byte first, the mirror of ByteReader::number; negative values go out as their
        // two's-complement bits.
        auto bits = static_cast<std::make_unsigned_t<T>>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            m_bytes.push_back(static_cast<char>(bits & 0xFF));
            bits = static_cast<decltype(bits)>(bits >> 8);
        }
    }

    void text(const std::string& value) {
        // The length field holds no more; no text of a record comes near it.
        const std::size_t length =
            std::min<std::size_t>(value.size(), std::numeric_limits<std::uint16_t>::max());
        number(static_cast<std::uint16_t>(length));
        m_bytes.append(value, 0, length);
    }

    // Writes the descriptor that listCount accepts: one dimension, the count, lower bound 0.
    void listDescriptor(std::size_t count) {
        number<std::uint16_t>(1);
        number(static_cast<std::uint32_t>(count));
        number<std::int32_t>(0);
    }

    std::string take() { return std::move(m_bytes); }

private:
    std::string m_bytes;
};

// The element count of a list whose descriptor is sane: one dimension, lower bound 0, and
// no more elements than the bytes left can hold at `leastBytesEach`.
bool listCount(ByteReader& in, std::size_t leastBytesEach, std::uint32_t& count) {
    std::uint16_t dimensions = 0;
    std::int32_t lowerBound = 0;
    if (!in.number(dimensions) || !in.number(count) || !in.number(lowerBound)) return false;
    // With 100 bytes left and 4 bytes per value, for example, at most 25 values pass, so a huge
    // count from a damaged file fails here instead of driving a long loop.
    return dimensions == 1 && lowerBound == 0 && count <= in.remaining() / leastBytesEach;
}

bool readAddresses(ByteReader& in, SetupRecord& record) {
    std::uint32_t count = 0;
    // Each address takes at least its two-byte length field, so that is the least any element can
    // use.
    if (!listCount(in, sizeof(std::uint16_t), count)) return false;
    for (std::uint32_t row = 0; row < count; ++row) {
        std::string_view address;
        if (!in.text(address)) return false;
        // Rows from ParamCount on are still read, so a bad one still fails the decode, but they
        // are not kept.
        if (row < ParamCount) record.ParamAddress.emplace_back(address);
    }
    return true;
}

bool readValues(ByteReader& in, SetupRecord& record) {
    std::uint32_t count = 0;
    if (!listCount(in, sizeof(std::int32_t), count)) return false;
    for (std::uint32_t row = 0; row < count; ++row) {
        std::int32_t value = 0;
        if (!in.number(value)) return false;
        if (row < ParamCount) record.ParamValue.push_back(value);
    }
    return true;
}

bool readLimitSwitch(ByteReader& in, SetupRecord& record) {
    for (std::int16_t* field :
         {&record.ChannelCount, &record.ScaleFactor, &record.PlsOffset, &record.PlsProgram}) {
        // The four limit-switch fields come in this fixed order, matching encode.
        if (!in.number(*field)) return false;
    }
    for (std::int16_t& advance : record.Advance) {
        if (!in.number(advance)) return false;
    }
    for (std::int16_t& setpoint : record.Setpoint) {
        if (!in.number(setpoint)) return false;
    }
    return true;
}

}  // namespace

std::string SetupFile::encode(const SetupRecord& record) {
    ByteWriter out;
    out.text(record.VersionTag);
    out.listDescriptor(record.ParamAddress.size());
    for (const std::string& address : record.ParamAddress) out.text(address);
    out.listDescriptor(record.ParamValue.size());
    for (const std::int32_t value : record.ParamValue) out.number(value);
    out.number(record.ChannelCount);
    out.number(record.ScaleFactor);
    out.number(record.PlsOffset);
    out.number(record.PlsProgram);
    for (const std::int16_t advance : record.Advance) out.number(advance);
    for (const std::int16_t setpoint : record.Setpoint) out.number(setpoint);
    return out.take();
}

std::optional<SetupRecord> SetupFile::decode(std::string_view bytes) {
    // Bytes over MaxBytes are refused before any parsing.
    if (bytes.size() > MaxBytes) return std::nullopt;
    ByteReader in(bytes);
    SetupRecord record;
    std::string_view tag;
    if (!in.text(tag)) return std::nullopt;
    record.VersionTag = tag;
    // The short-circuit order matches the file order: each part starts where the one before it
    // stopped.
    if (!readAddresses(in, record) || !readValues(in, record) || !readLimitSwitch(in, record)) {
        return std::nullopt;
    }
    return record;
}

std::optional<SetupRecord> SetupFile::read(const std::filesystem::path& path, std::string& error) {
    const core::FileContent content = core::readRegularFile(path, MaxBytes);
    if (!content.read()) {
        error = content.error;
        return std::nullopt;
    }
    // A truncated read is refused rather than decoded.
    if (content.truncated) {
        error = "The file is too large to be a set-up file.";
        return std::nullopt;
    }
    auto record = decode(content.bytes);
    if (!record) error = "The file is damaged or is not a set-up file.";
    return record;
}

bool SetupFile::write(const std::filesystem::path& path, const SetupRecord& record,
                      std::string& error) {
    // writeFileWhole gives back a failure only when the write did not succeed, and its description
    // becomes the user's reason.
    if (const auto failure = core::writeFileWhole(path, encode(record))) {
        error = failure->description;
        return false;
    }
    return true;
}

}  // namespace varnox::core
