/*
 * Stamps each byte or event with the time since construction, taken from the steady clock so that
 * changes to the wall clock do not affect it. Each entry is written with fputs. line and eventLine
 * are static and take the duration as an argument, so the text can be built for any time.
 */
#include "ByteLog.h"

namespace varnox::sim {
namespace {

// "12.500000"; built by hand so no locale can change the decimal point.
std::string seconds(link::Duration sinceStart) {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(sinceStart).count();
    std::string fraction = std::to_string(micros % 1'000'000);
    // Pads the fraction to six digits: 1000042 microseconds gives "42", which becomes "000042", so
    // the time reads "1.000042".
    fraction.insert(0, 6 - fraction.size(), '0');
    return std::to_string(micros / 1'000'000) + "." + fraction;
}

}  // namespace

ByteLog::ByteLog(std::FILE* file) : m_file(file), m_start(std::chrono::steady_clock::now()) {
    std::setvbuf(m_file, nullptr, _IOLBF, BUFSIZ);
}

void ByteLog::log(Direction direction, std::uint8_t byte) {
    const std::string text = line(std::chrono::steady_clock::now() - m_start, direction, byte);
    std::fputs(text.c_str(), m_file);
}

void ByteLog::event(std::string_view text) {
    const std::string entry = eventLine(std::chrono::steady_clock::now() - m_start, text);
    std::fputs(entry.c_str(), m_file);
}

std::string ByteLog::line(link::Duration sinceStart, Direction direction, std::uint8_t byte) {
    constexpr char hex[] = "0123456789abcdef";
    std::string text = seconds(sinceStart);
    // ToBoard prints as "in"; any other direction prints as "out".
    text += direction == Direction::ToBoard ? " in " : " out ";
    // High nibble first, in lowercase: 0x0A gives "0a".
    text += hex[byte >> 4];
    text += hex[byte & 0xF];
    text += '\n';
    return text;
}

std::string ByteLog::eventLine(link::Duration sinceStart, std::string_view text) {
    return seconds(sinceStart) + " " + std::string(text) + "\n";
}

}  // namespace varnox::sim
