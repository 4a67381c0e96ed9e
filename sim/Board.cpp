/*
 * Simulates the board's serial protocol as three states: waiting for attention (0xFF), waiting for
 * a mode byte, or inside a mode whose handler takes the bytes. receive() first lets the observer
 * and companions catch up, then counts and logs the byte. It drops the byte if the board is
 * silent; otherwise act() appends answers, corruptIfDue() may flip one bit, and logAnswers() logs
 * only the bytes added by this call. Modes are factories indexed by mode byte. powerOn() restores
 * memory and faults from the copy made by keepPowerOnState().
 */
#include "Board.h"

#include "MemoryReadMode.h"
#include "MemoryWriteMode.h"
#include "ProgramMode.h"

namespace varnox::sim {
namespace {

// Mode bytes for the memory read and memory write handlers. Program mode brings its own byte.
constexpr std::uint8_t memoryReadModeByte = 1;
constexpr std::uint8_t memoryWriteModeByte = 2;
// The bit that the wrong-echo fault flips in an answer.
constexpr std::uint8_t lineNoiseBit = 0x01;

}  // namespace

Board::Board() {
    registerMode(memoryReadModeByte,
                 [](Board& board) { return std::make_unique<MemoryReadMode>(board); });
    registerMode(memoryWriteModeByte,
                 [](Board& board) { return std::make_unique<MemoryWriteMode>(board); });
    registerMode(ProgramMode::modeByte, &ProgramMode::enter);
}

void Board::registerMode(std::uint8_t modeByte, ModeFactory factory) {
    m_modes[modeByte] = std::move(factory);
}

void Board::unregisterMode(std::uint8_t modeByte) {
    m_modes[modeByte] = nullptr;
    // The handler is dropped only if the board is in this very mode. Other modes are left alone.
    if (m_state == State::InMode && m_modeByte == modeByte) {
        m_handler.reset();
        m_state = State::AwaitingAttention;
    }
}

std::vector<std::uint8_t> Board::receive(std::uint8_t byte) {
    std::vector<std::uint8_t> answers;
    receive(byte, answers);
    return answers;
}

void Board::receive(std::uint8_t byte, std::vector<std::uint8_t>& answers) {
    // A board that is off does not even count or log the byte, so the silent-after and wrong-echo
    // counts stand still.
    if (m_poweredOff) return;
    catchUp();
    ++m_bytesReceived;
    if (m_log) m_log(Direction::ToBoard, byte);
    // A silent board still counts and logs the byte. The count is taken after the increment, so
    // silent-after 3 answers bytes 1 to 3, and byte 4 (count 4 > 3) gets no answer.
    if (isSilent()) return;
    // Marks where this byte's answers start in a buffer the caller may reuse, so corruption and
    // logging touch only them.
    const std::size_t first = answers.size();
    act(byte, answers);
    corruptIfDue(answers, first);
    logAnswers(answers, first);
}

void Board::keepPowerOnState() {
    m_powerOnMemory = std::make_unique<BoardMemory>(m_memory);
    m_powerOnFaults = m_faults;
}

void Board::powerOn() {
    m_memory = m_powerOnMemory ? *m_powerOnMemory : BoardMemory{};
    m_faults = m_powerOnFaults;
    m_handler.reset();
    m_state = State::AwaitingAttention;
    // After a power on, the next noisy read is again the corrupted one.
    m_noisyReads = 0;
    m_poweredOff = false;
}

std::uint8_t Board::readByte(std::uint16_t address) const {
    // The identification cells are wired to the ports, not stored: only the port the cable
    // is in reads its mark.
    if (address == progIdAddress) return m_cable == Cable::Prog ? progIdValue : 0;
    if (address == calIdAddress) return m_cable == Cable::Cal ? calIdValue : 0;
    return m_memory.byte(address);
}

std::uint8_t Board::answerRead(std::uint16_t address) {
    const std::uint8_t value = readByte(address);
    auto& noisy = m_faults.noisyRead;
    if (!noisy || noisy->byte != address) return value;
    // The first read of the cell is corrupted (count 0 is even), the second is clean, the third is
    // corrupted again, and so on.
    const bool corrupt = m_noisyReads++ % 2 == 0;
    // A "once" fault is gone after its first read. Clearing it also resets the count, so a later
    // fault starts with a corrupted read.
    if (!noisy->always) noisy.reset();
    if (!noisy) m_noisyReads = 0;
    return corrupt ? static_cast<std::uint8_t>(value ^ 1u) : value;
}

void Board::writeByte(std::uint16_t address, std::uint8_t value) {
    if (m_faults.stuckCell && m_faults.stuckCell->holds(address)) return;
    m_memory.setByte(address, value);
    if (m_observer != nullptr) m_observer->written(address);
    for (BoardObserver* companion : m_companions) companion->written(address);
}

bool Board::isSilent() const {
    return m_faults.silent || (m_faults.silentAfter && m_bytesReceived > *m_faults.silentAfter);
}

void Board::act(std::uint8_t byte, std::vector<std::uint8_t>& answers) {
    switch (m_state) {
        case State::AwaitingAttention:
            // Until attention the board ignores the line.
            if (byte == attentionByte) attention(answers);
            return;
        case State::AwaitingMode:
            if (byte == attentionByte) return attention(answers);
            return selectMode(byte, answers);
        case State::InMode:
            // Inside a mode, 0xFF means attention only where the handler says a command may end.
            // Anywhere else it is data for the handler.
            if (byte == attentionByte && m_handler->atCommandBoundary()) return attention(answers);
            return m_handler->receive(byte, answers);
    }
}

void Board::attention(std::vector<std::uint8_t>& answers) {
    m_handler.reset();
    const std::uint8_t reply = m_faults.attentionReply.value_or(acknowledge);
    answers.push_back(reply);
    // If a fault makes the reply something other than 0x55, the board goes back to waiting for
    // attention instead of taking a mode byte.
    m_state = reply == acknowledge ? State::AwaitingMode : State::AwaitingAttention;
}

void Board::selectMode(std::uint8_t modeByte, std::vector<std::uint8_t>& answers) {
    // Counted before the factory is called, unknown modes included.
    ++m_modeSelects;
    const ModeFactory& factory = m_modes[modeByte];
    // An empty slot and a factory that returns null both count as an unknown mode. The board
    // answers 0x00 and must be given attention again.
    m_handler = factory ? factory(*this) : nullptr;
    if (!m_handler) {
        answers.push_back(unknownMode);
        m_state = State::AwaitingAttention;
        return;
    }
    m_modeByte = modeByte;
    answers.push_back(acknowledge);
    m_state = State::InMode;
}

void Board::corruptIfDue(std::vector<std::uint8_t>& answers, std::size_t first) const {
    // wrongEchoOn holds an absolute byte count, so only the answer to that one byte is corrupted.
    // Only its first answer byte is flipped, and only if it has one.
    if (m_faults.wrongEchoOn == m_bytesReceived && answers.size() > first) {
        answers[first] ^= lineNoiseBit;
    }
}

void Board::logAnswers(const std::vector<std::uint8_t>& answers, std::size_t first) const {
    if (!m_log) return;
    for (std::size_t i = first; i < answers.size(); ++i) m_log(Direction::FromBoard, answers[i]);
}

}  // namespace varnox::sim
