#include "ByteLog.h"

namespace varnox::sim {

ByteLog::ByteLog(std::FILE* file) : m_file(file), m_start(std::chrono::steady_clock::now()) {
    std::setvbuf(m_file, nullptr, _IOLBF, BUFSIZ);
}

void ByteLog::log(Direction direction, std::uint8_t byte) {
    const std::string text = line(std::chrono::steady_clock::now() - m_start, direction, byte);
    std::fputs(text.c_str(), m_file);
}

std::string ByteLog::line(link::Duration sinceStart, Direction direction, std::uint8_t byte) {
    constexpr char hex[] = "0123456789abcdef";
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(sinceStart).count();
    std::string fraction = std::to_string(micros % 1'000'000);
    fraction.insert(0, 6 - fraction.size(), '0');
    std::string text = std::to_string(micros / 1'000'000) + "." + fraction;
    text += direction == Direction::ToBoard ? " in " : " out ";
    text += hex[byte >> 4];
    text += hex[byte & 0xF];
    text += '\n';
    return text;
}

}  // namespace varnox::sim
