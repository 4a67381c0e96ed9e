/*
 * Turns the link's byte trace, events and cell notices into finished transactions for the
 * `completed` callback. Each byte sent either opens a unit chosen by the current mode or joins the
 * open one. Each byte received is added to that unit's answers and passed to a per-unit handler,
 * which either waits for more or ends the unit through finishUnit. Byte accesses that follow an
 * access notice gather in one cell group until the cell has all its bytes. Fault lines raised in
 * the middle of a unit or cell are held in m_deferred and handed on only once neither is open.
 */
#include "TrafficDecoder.h"

#include <cstdio>
#include <numeric>

#include "link/Text.h"

namespace varnox::core {
namespace {

using link::TraceDirection;

constexpr std::uint8_t attentionByte = 0xFF;
constexpr std::uint8_t acknowledge = 0x55;
constexpr std::uint8_t readyQuery = 0x38;
constexpr std::uint8_t readyAnswer = 0x00;
// The upload answer is this many bytes: byte 0 the channel count, byte 1 the program, bytes 2-9
// the advances, bytes 10-18 shown as they are.
constexpr std::size_t configUploadSize = 19;
// A recalled position whose high byte is above this is reported out of range instead of as a
// position.
constexpr int highestPositionHighByte = 16;
// A double word is decimal-stacked, not binary: the high word counts in units of this base.
constexpr int doubleWordBase = 10000;

// Masks to the low byte, so the text is always two uppercase digits and fits with its terminator:
// 0x1AB gives "AB".
std::string hex2(int value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

std::string byteCell(int address) {
    return "B" + std::to_string(address);
}

// Little-endian: low 0x34 and high 0x12 give 0x12 * 256 + 0x34 = 4660.
int word(std::uint8_t low, std::uint8_t high) {
    return high * 256 + low;
}

struct ModeInfo {
    std::uint8_t byte;
    const char* name;
};

// Searched in order by modeName; a byte not listed here is named "unknown to this program".
constexpr ModeInfo modeNames[] = {
    {1, "memory read"},
    {2, "memory write"},
    {3, "program mode"},
    {24, "PLS scale factor read"},
    {40, "PLS offset read"},
    {72, "PLS position read"},
    {88, "PLS speed read"},
    {26, "PLS scale factor write"},
    {42, "PLS offset write"},
    {27, "PLS setpoint or clear"},
    {43, "PLS pulse train"},
    {59, "PLS configuration block 1"},
    {75, "PLS configuration block 2"},
    {91, "PLS configuration block 3"},
    {107, "PLS configuration block 4"},
    {12, "PLS configuration upload"},
    {9, "PLS channel recall"},
};

const char* modeName(std::uint8_t byte) {
    for (const ModeInfo& mode : modeNames) {
        if (mode.byte == byte) return mode.name;
    }
    return "unknown to this program";
}

// The value a limit-switch mode reads or writes, as its lines name it.
const char* plsValueName(std::uint8_t modeByte) {
    // Only 24, 26, 40, 42 and 72 are named here; 88 and any other byte fall to the default.
    switch (modeByte) {
        case 24:
        case 26:
            return "scale factor";
        case 40:
        case 42:
            return "offset";
        case 72:
            return "position";
        default:
            return "speed (rpm)";
    }
}

// Takes indexes from `from` up to but not including `to`, clipped to the vector's size, so a short
// vector gives fewer numbers instead of reading past its end.
std::string joined(const std::vector<std::uint8_t>& values, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to && i < values.size(); ++i) {
        if (!text.empty()) text += ' ';
        text += std::to_string(values[i]);
    }
    return text;
}

// Needs at least six bytes, since b[5] is read; answeredPlsCommand calls it only once six are
// sent. The block number comes from the mode byte: (59 - 43) / 16 = 1, and 75, 91 and 107 give 2,
// 3 and 4.
std::string plsCommandText(std::uint8_t modeByte, const std::vector<std::uint8_t>& b) {
    const std::string channel = "ch" + std::to_string(b[0]);
    switch (modeByte) {
        case 27:
            if (b[5] == 1) {
                return "PLS " + channel + " single setpoint ON " +
                       std::to_string(word(b[1], b[2])) + ", OFF " +
                       std::to_string(word(b[3], b[4]));
            }
            if (b[1] == 0 && b[2] == 0 && b[3] == 0 && b[4] == 0 && b[5] == 0) {
                return "PLS clear " + channel;
            }
            return "PLS " + channel + " setpoint command " + joined(b, 1, 6);
        case 43:
            return "PLS " + channel + " pulse train from " + std::to_string(word(b[1], b[2])) +
                   ": " + std::to_string(b[3]) + " ON, " + std::to_string(b[4]) + " OFF divisions";
        default:
            return std::string("PLS configuration block ") + std::to_string((modeByte - 43) / 16) +
                   ": " + joined(b, 0, 6);
    }
}

// Called only once all 19 answers are in.
std::string plsUploadText(const std::vector<std::uint8_t>& a) {
    return "PLS configuration upload: " + std::to_string(a[0]) + " channels, program " +
           std::to_string(a[1]) + ", advances " + joined(a, 2, 10) +
           "; bytes 10-18: " + joined(a, 10, configUploadSize);
}

// `a` always holds four bytes here: a refused recall is padded to four in answered. With a =
// {0x55, 1, 0x10, 2}, the position is 2 * 256 + 16 = 528, shown as "ON at 528".
std::string plsRecallText(std::uint8_t channel, const std::vector<std::uint8_t>& a) {
    std::string text = "PLS recall ch" + std::to_string(channel) + " -> ";
    if (a[0] != acknowledge) return text + "not acknowledged (answer " + hex2(a[0]) + ")";
    if (a[3] > highestPositionHighByte) {
        return text + "state " + std::to_string(a[1]) + ", position high byte " +
               std::to_string(a[3]) + " out of range";
    }
    const int position = word(a[2], a[3]);
    if (a[1] == 1) return text + "ON at " + std::to_string(position);
    if (a[1] == 0) return text + "OFF at " + std::to_string(position);
    return text + "no setpoint (state " + std::to_string(a[1]) + ")";
}

// The count byte comes first; the two bytes after it are printed together as four hex digits
// followed by "H".
std::string recordText(const std::vector<std::uint8_t>& sent) {
    return "program record " + hex2(sent[1]) + hex2(sent[2]) + "H, " + std::to_string(sent[0]) +
           " bytes";
}

// Sums every byte sent in the record, the count included, modulo 256: {1, 0x00, 0x10, 0x05} sums
// to 22, that is 0x16.
std::uint8_t recordSum(const std::vector<std::uint8_t>& sent) {
    return static_cast<std::uint8_t>(std::accumulate(sent.begin(), sent.end(), 0u) & 0xFF);
}

// Only the opening and closing of the port count as port lines; every other event is a fault line.
TrafficKind kindOf(link::LinkEvent event) {
    return event == link::LinkEvent::PortOpened || event == link::LinkEvent::PortClosed
               ? TrafficKind::Port
               : TrafficKind::Fault;
}

const char* eventText(link::LinkEvent event) {
    using E = link::LinkEvent;
    switch (event) {
        case E::PortOpened:
            return "port opened";
        case E::PortClosed:
            return "port closed";
        case E::ReplyTimedOut:
            return "time-out: no reply from the board";
        case E::Resynchronised:
            return "resynchronise: attention sent again";
        case E::WrongEcho:
            return "wrong echo";
        case E::Retried:
            return "tried again";
        case E::AlertRetried:
            return "no-reply box answered Retry";
        case E::AlertCancelled:
            return "no-reply box answered Cancel";
        case E::DeviceFailed:
            return "device failed: the port reports its device gone or broken";
    }
    // Reached only for a value outside the listed events.
    return "link event";
}

// The value of a whole cell from its bytes, as memory access decodes it.
long long cellValue(const link::BoardAddress& address, const std::vector<std::uint8_t>& b) {
    // Called only for a whole cell, so `b` holds address.size() bytes. For a double word {5, 0, 3,
    // 0}, the value is 3 * 10000 + 5 = 30005.
    switch (address.kind) {
        case link::CellKind::Word:
            return word(b[0], b[1]);
        case link::CellKind::DoubleWord:
            return static_cast<long long>(word(b[2], b[3])) * doubleWordBase + word(b[0], b[1]);
        case link::CellKind::Byte:
            break;
    }
    // A byte cell that names a bit reads as 0 or 1 through its mask; otherwise it reads as the
    // whole byte.
    if (address.bit) return (b[0] & address.mask()) != 0 ? 1 : 0;
    return b[0];
}

}  // namespace

// ---- bytes --------------------------------------------------------------------------------

void TrafficDecoder::traced(link::Duration at, TraceDirection direction, std::uint8_t byte) {
    if (direction == TraceDirection::Sent) {
        sent(at, byte);
    } else {
        received(at, byte);
    }
}

// Inside a command 0xFF is data (an address byte, a setpoint's low byte); between commands
// the board takes it as attention.
bool TrafficDecoder::atCommandBoundary() const {
    // In memory and program modes, 0xFF counts as attention only between units. In the
    // limit-switch write and command modes it counts as attention only once the command's bytes
    // are all in. In every other mode it always counts as attention.
    switch (m_mode) {
        case Mode::MemoryRead:
        case Mode::MemoryWrite:
        case Mode::Program:
            return !m_unit;
        case Mode::PlsValueWrite:
        case Mode::PlsCommand:
            return m_commandIn;
        default:
            return true;
    }
}

void TrafficDecoder::sent(link::Duration at, std::uint8_t byte) {
    // A byte that went out before the answer came: the answer never came.
    if (m_unit && awaitsAnswer() && m_sent.size() > m_answers.size()) closeUnitCutShort();
    // Attention first closes whatever unit was open, as far as it got.
    if (byte == attentionByte && atCommandBoundary()) {
        closeUnitCutShort();
        begin(Unit::Attention, at);
    } else if (!m_unit) {
        switch (m_mode) {
            case Mode::None:
                begin(Unit::Raw, at);
                break;
            case Mode::AwaitingMode:
                begin(Unit::ModeSelect, at);
                break;
            case Mode::MemoryRead:
                begin(Unit::ByteRead, at);
                break;
            case Mode::MemoryWrite:
                begin(Unit::ByteWrite, at);
                break;
            case Mode::PlsValueRead:
                begin(Unit::PlsValueRead, at);
                break;
            case Mode::PlsValueWrite:
            case Mode::PlsCommand:
                // Before the command is in, bytes make up the command; after it, 0x38 opens the
                // ready wait, and any other byte is undecoded.
                begin(!m_commandIn         ? Unit::PlsCommand
                      : byte == readyQuery ? Unit::PlsReady
                                           : Unit::Raw,
                      at);
                break;
            case Mode::PlsUpload:
                begin(Unit::PlsUpload, at);
                break;
            case Mode::PlsRecall:
                begin(Unit::PlsRecall, at);
                break;
            case Mode::Program:
                begin(Unit::ProgramRecord, at);
                break;
        }
    }
    // Every sent byte, attention included, is added to the unit that is open after the switch
    // above.
    m_sent.push_back(byte);
    addByte(at, TraceDirection::Sent, byte);
}

void TrafficDecoder::received(link::Duration at, std::uint8_t byte) {
    // A byte with no open unit, one that arrives mid-record, or one beyond an answer per sent byte
    // is handed on alone as raw and leaves the open unit untouched.
    if (!m_unit || !awaitsAnswer() || m_answers.size() >= m_sent.size()) {
        TrafficTransaction stray{0, at, TrafficKind::Raw, "unexpected byte from the board", {}};
        stray.bytes.push_back({at, TraceDirection::Received, byte});
        handOn(std::move(stray));
        return;
    }
    m_answers.push_back(byte);
    addByte(at, TraceDirection::Received, byte);
    answered(byte);
}

// Clears the per-unit buffers and the echo flag, so no answer or flag carries over from the unit
// before.
void TrafficDecoder::begin(Unit unit, link::Duration at) {
    m_unit = unit;
    m_unitTransaction = TrafficTransaction{};
    m_unitTransaction.at = at;
    m_unitTransaction.bytes.reserve(4);
    m_sent.clear();
    m_answers.clear();
    m_wrongEcho = false;
}

void TrafficDecoder::addByte(link::Duration at, TraceDirection direction, std::uint8_t byte) {
    m_unitTransaction.bytes.push_back({at, direction, byte});
}

// A program record's bytes go out unanswered until its last one.
bool TrafficDecoder::awaitsAnswer() const {
    if (m_unit != Unit::ProgramRecord) return true;
    return m_sent.size() >= 3 && m_sent.size() == 3u + m_sent[0];
}

// A value write is two bytes, low then high; a command is the channel byte and five more.
std::size_t TrafficDecoder::plsCommandLength() const {
    return m_mode == Mode::PlsValueWrite ? 2 : 6;
}

// ---- answers ------------------------------------------------------------------------------

void TrafficDecoder::answered(std::uint8_t answer) {
    // Each case either returns to wait for more answers or ends the unit; the unit stays open
    // until it ends.
    switch (*m_unit) {
        case Unit::Attention:
            return answeredAttention(answer);
        case Unit::ModeSelect:
            return answeredModeSelect(answer);
        case Unit::ByteRead:
            return answeredByteRead(answer);
        case Unit::ByteWrite:
            return answeredByteWrite(answer);
        case Unit::PlsValueRead:
            if (m_answers.size() < 2) return;
            return finishUnit(TrafficKind::LimitSwitch,
                              std::string("PLS ") + plsValueName(m_modeByte) + " -> " +
                                  std::to_string(word(m_answers[0], m_answers[1])));
        case Unit::PlsCommand:
            return answeredPlsCommand();
        case Unit::PlsReady:
            return answeredPlsReady(answer);
        case Unit::PlsUpload:
            if (m_answers.size() < configUploadSize) return;
            return finishUnit(TrafficKind::LimitSwitch, plsUploadText(m_answers));
        case Unit::PlsRecall:
            // The channel not acknowledged, the link asks nothing more.
            if (m_answers.size() == 1 && answer != acknowledge) m_answers.resize(4);
            if (m_answers.size() < 4) return;
            return finishUnit(TrafficKind::LimitSwitch, plsRecallText(m_sent[0], m_answers));
        case Unit::ProgramRecord: {
            const std::uint8_t sum = recordSum(m_sent);
            std::string text = recordText(m_sent) + ", sum " + hex2(sum);
            // The board's answer is checked against the sum worked out from the bytes sent.
            if (answer != sum) text += ", board answered " + hex2(answer) + ": wrong sum";
            return finishUnit(TrafficKind::ProgramMode, text);
        }
        case Unit::Raw:
            // An undecoded unit ends with the first answer it gets.
            return finishUnit(TrafficKind::Raw, "not decoded: the board waits for attention");
    }
}

// A refusal while in program mode leaves m_mode at Program. Any other refusal drops to None, so
// the bytes that follow are undecoded until attention is acknowledged.
void TrafficDecoder::answeredAttention(std::uint8_t answer) {
    const bool leavesProgram = m_mode == Mode::Program;
    if (answer == acknowledge) {
        m_mode = Mode::AwaitingMode;
        return finishUnit(leavesProgram ? TrafficKind::ProgramMode : TrafficKind::Attention,
                          leavesProgram ? "attention: program mode left" : "attention");
    }
    if (leavesProgram) {
        return finishUnit(TrafficKind::ProgramMode,
                          "attention refused: still in program mode (answer " + hex2(answer) + ")");
    }
    m_mode = Mode::None;
    finishUnit(TrafficKind::Attention, "attention not acknowledged (answer " + hex2(answer) + ")");
}

// The unit's only sent byte is the mode byte. It is kept in m_modeByte for naming the limit-switch
// lines that follow, and m_commandIn is cleared so a new command starts fresh.
void TrafficDecoder::answeredModeSelect(std::uint8_t answer) {
    const std::uint8_t modeByte = m_sent[0];
    const std::string name =
        "mode " + std::to_string(modeByte) + " (" + std::string(modeName(modeByte)) + ")";
    if (answer != acknowledge) {
        m_mode = Mode::None;
        return finishUnit(TrafficKind::ModeSelect, name + " refused (answer " + hex2(answer) + ")");
    }
    m_modeByte = modeByte;
    m_commandIn = false;
    switch (modeByte) {
        case 1:
            m_mode = Mode::MemoryRead;
            break;
        case 2:
            m_mode = Mode::MemoryWrite;
            break;
        case 3:
            m_mode = Mode::Program;
            break;
        case 24:
        case 40:
        case 72:
        case 88:
            m_mode = Mode::PlsValueRead;
            break;
        case 26:
        case 42:
            m_mode = Mode::PlsValueWrite;
            break;
        case 27:
        case 43:
        case 59:
        case 75:
        case 91:
        case 107:
            m_mode = Mode::PlsCommand;
            break;
        case 12:
            m_mode = Mode::PlsUpload;
            break;
        case 9:
            m_mode = Mode::PlsRecall;
            break;
        // An acknowledged but unlisted mode byte leaves the bytes after it undecoded.
        default:
            m_mode = Mode::None;
            break;
    }
    finishUnit(modeByte == 3 ? TrafficKind::ProgramMode : TrafficKind::ModeSelect, name);
}

// The board echoes the address high byte and answers the low byte with the data.
void TrafficDecoder::answeredByteRead(std::uint8_t answer) {
    // The second answer ends the read whatever the first one was; a matching echo on the first
    // answer just waits.
    if (m_answers.size() == 2) return finishByteAccess();
    if (answer == m_sent[0]) return;
    // The link gives the read up: the board's mode is in doubt.
    flushCell();
    finishUnit(TrafficKind::MemoryRead, "read: address high byte " + std::to_string(m_sent[0]) +
                                            " echoed as " + std::to_string(answer) +
                                            " (wrong echo)");
}

// The board echoes all three bytes; the link completes a command after a wrong echo.
void TrafficDecoder::answeredByteWrite(std::uint8_t answer) {
    // Each answer is checked against the byte last sent, and the flag stays set once any of the
    // three answers differs.
    if (answer != m_sent.back()) m_wrongEcho = true;
    if (m_sent.size() == 3) finishByteAccess();
}

void TrafficDecoder::answeredPlsCommand() {
    // Waits until every command byte is sent. Setting m_commandIn then makes the next 0xFF count
    // as attention and 0x38 open the ready wait.
    if (m_sent.size() < plsCommandLength()) return;
    m_commandIn = true;
    std::string text = m_mode == Mode::PlsValueWrite
                           ? std::string("PLS ") + plsValueName(m_modeByte) + " <- " +
                                 std::to_string(word(m_sent[0], m_sent[1]))
                           : plsCommandText(m_modeByte, m_sent);
    // Only the first answer that is not 0x55 is reported.
    for (const std::uint8_t answer : m_answers) {
        if (answer == acknowledge) continue;
        text += " (not acknowledged: answer " + hex2(answer) + ")";
        break;
    }
    finishUnit(TrafficKind::LimitSwitch, text);
}

// 0x38 is answered 0x55; the poll after it 0x55 while busy, 0x00 once ready, and the byte
// after 0x00 closes the wait.
void TrafficDecoder::answeredPlsReady(std::uint8_t answer) {
    // The answers 55 00 xx end as "ready", and 55 55 as "busy". Any other answer at step 1 or 2
    // ends the unit showing that answer.
    const std::size_t step = m_answers.size();
    if (step == 1 && answer == acknowledge) return;
    if (step == 2 && answer == readyAnswer) return;
    if (step == 3) return finishUnit(TrafficKind::LimitSwitch, "PLS ready? ready");
    if (step == 2 && answer == acknowledge) {
        return finishUnit(TrafficKind::LimitSwitch, "PLS ready? busy");
    }
    finishUnit(TrafficKind::LimitSwitch, "PLS ready? answer " + hex2(answer));
}

// ---- finishing ------------------------------------------------------------------------------

void TrafficDecoder::finishUnit(TrafficKind kind, std::string text) {
    // The unit is cleared before the hand-on, so deferred lines can follow at once when no cell is
    // open. m_unitTransaction is left moved-from until the next begin resets it.
    m_unitTransaction.kind = kind;
    m_unitTransaction.text = std::move(text);
    m_unit.reset();
    handOn(std::move(m_unitTransaction));
    emitDeferredWhenSettled();
}

// A byte read or written: a part of the cell the link named, or a line of its own.
void TrafficDecoder::finishByteAccess() {
    const bool read = m_unit == Unit::ByteRead;
    // The high byte is sent first: sent 0x01 then 0x2C is address 300, named "B300".
    const int address = word(m_sent[1], m_sent[0]);
    const std::uint8_t value = read ? m_answers[1] : m_sent[2];
    const auto way = read ? link::CellAccess::Way::Read : link::CellAccess::Way::Write;
    // A byte joins the open cell only if it goes the same way and is the cell's next byte. For a
    // two-byte cell at 100, bytes 100 and 101 join; a byte at 105 flushes the cell and becomes a
    // line of its own.
    if (m_cell && m_cell->way == way &&
        address == m_cell->address.byteNumber + static_cast<int>(m_cell->values.size())) {
        auto& bytes = m_cell->transaction.bytes;
        if (bytes.empty()) m_cell->transaction.at = m_unitTransaction.at;
        bytes.insert(bytes.end(), m_unitTransaction.bytes.begin(), m_unitTransaction.bytes.end());
        m_cell->values.push_back(value);
        m_cell->wrongEcho = m_cell->wrongEcho || m_wrongEcho;
        // The unit ends without a hand-on: its bytes now belong to the cell's transaction.
        m_unit.reset();
        if (m_cell->values.size() == static_cast<std::size_t>(m_cell->address.size())) {
            emitCell(true);
        }
        return;
    }
    flushCell();
    std::string text = byteCell(address) + (read ? " -> " : " <- ") + std::to_string(value);
    if (m_wrongEcho) text += " (wrong echo)";
    finishUnit(read ? TrafficKind::MemoryRead : TrafficKind::MemoryWrite, text);
}

// The unit as far as it got, when its answer did not come or the link moved on.
void TrafficDecoder::closeUnitCutShort() {
    // Does nothing when no unit is open, so callers may use it whenever they like.
    if (!m_unit) return;
    TrafficKind kind = TrafficKind::Raw;
    std::string text;
    const bool hasSent = !m_sent.empty();
    switch (*m_unit) {
        case Unit::Attention:
            kind = TrafficKind::Attention;
            text = "attention: no answer";
            break;
        case Unit::ModeSelect:
            kind = TrafficKind::ModeSelect;
            text =
                "mode " + std::to_string(m_sent[0]) + " (" + modeName(m_sent[0]) + "): no answer";
            break;
        case Unit::ByteRead:
        case Unit::ByteWrite: {
            const bool read = m_unit == Unit::ByteRead;
            kind = read ? TrafficKind::MemoryRead : TrafficKind::MemoryWrite;
            // With only the high byte sent, no full address exists, so just that byte is shown.
            text = m_sent.size() >= 2 ? byteCell(word(m_sent[1], m_sent[0]))
                                      : "address high byte " + std::to_string(m_sent[0]);
            text += read ? " -> no answer" : " <- cut short";
            // A cut-short byte access also ends the cell it belonged to, as far as it got.
            flushCell();
            break;
        }
        case Unit::ProgramRecord:
            kind = TrafficKind::ProgramMode;
            text = m_sent.size() >= 3 ? recordText(m_sent) + ": no sum from the board"
                                      : "program record cut short";
            break;
        case Unit::Raw:
            text = hasSent ? "not decoded: the board waits for attention" : "not decoded";
            break;
        // The limit-switch units are named by the last accepted mode byte; the ready wait has its
        // own text.
        default:
            kind = TrafficKind::LimitSwitch;
            text = std::string(modeName(m_modeByte)) + ": cut short";
            if (m_unit == Unit::PlsReady) text = "PLS ready?: no answer";
            break;
    }
    finishUnit(kind, std::move(text));
}

void TrafficDecoder::flushCell() {
    if (m_cell) emitCell(false);
}

// The group is moved out and m_cell cleared before the hand-on, so emitDeferredWhenSettled sees no
// cell open.
void TrafficDecoder::emitCell(bool whole) {
    CellGroup cell = std::move(*m_cell);
    m_cell.reset();
    // A notice with no byte access after it gives no line, but held fault lines are still
    // released.
    if (cell.values.empty()) return emitDeferredWhenSettled();
    const bool read = cell.way == link::CellAccess::Way::Read;
    const char* arrow = read ? " -> " : " <- ";
    std::string parts;
    for (std::size_t k = 0; k < cell.values.size(); ++k) {
        if (!parts.empty()) parts += ", ";
        parts += byteCell(cell.address.byteNumber + static_cast<int>(k)) + arrow +
                 std::to_string(cell.values[k]);
    }
    std::string& text = cell.transaction.text;
    if (!whole) {
        text = cell.text + arrow + "? (" + parts + "; cut short)";
    } else if (cell.address.size() == 1 && !cell.address.bit &&
               link::equalNoCase(cell.text, byteCell(cell.address.byteNumber))) {
        text = parts;
    } else {
        text = cell.text + arrow + std::to_string(cellValue(cell.address, cell.values)) + " (";
        // A double word also shows its breakdown: for example "3 x 10000 + 5".
        if (cell.address.kind == link::CellKind::DoubleWord) {
            text += std::to_string(word(cell.values[2], cell.values[3])) + " x 10000 + " +
                    std::to_string(word(cell.values[0], cell.values[1])) + "; ";
        }
        text += parts + ")";
    }
    if (cell.wrongEcho) text += " (wrong echo)";
    cell.transaction.kind = read ? TrafficKind::MemoryRead : TrafficKind::MemoryWrite;
    handOn(std::move(cell.transaction));
    emitDeferredWhenSettled();
}

void TrafficDecoder::handOn(TrafficTransaction&& transaction) {
    m_completed(std::move(transaction));
}

void TrafficDecoder::emitDeferredWhenSettled() {
    // Held fault lines wait until no unit or cell is open, so each one follows the unit or cell it
    // interrupted.
    if (m_unit || m_cell || m_deferred.empty()) return;
    std::vector<TrafficTransaction> deferred;
    deferred.swap(m_deferred);
    for (TrafficTransaction& transaction : deferred) handOn(std::move(transaction));
}

// ---- events and notices -----------------------------------------------------------------------

void TrafficDecoder::noted(link::Duration at, link::LinkEvent event) {
    TrafficTransaction line{0, at, kindOf(event), eventText(event), {}};
    // A wrong echo in a write: the link completes the command, which the line follows.
    if (event == link::LinkEvent::WrongEcho && (m_unit || m_cell)) {
        m_deferred.push_back(std::move(line));
        return;
    }
    // Any other event ends the open unit and cell, releases held lines, and only then shows
    // itself, keeping lines in order.
    closeUnitCutShort();
    flushCell();
    emitDeferredWhenSettled();
    handOn(std::move(line));
    if (event == link::LinkEvent::PortOpened || event == link::LinkEvent::PortClosed) {
        // Opening or closing the port forgets the mode, so bytes sent afterwards are undecoded
        // until attention.
        m_mode = Mode::None;
    }
}

void TrafficDecoder::accessing(link::Duration, const link::CellAccess& access) {
    // A new notice ends any unit and cell still open, as far as they got, before the new cell
    // begins.
    closeUnitCutShort();
    flushCell();
    m_cell.emplace();
    m_cell->way = access.way;
    m_cell->text = std::string(access.text);
    m_cell->address = access.address;
    m_cell->values.reserve(static_cast<std::size_t>(access.address.size()));
    // Room for each byte's trace: a read is 2 sent and 2 received bytes, and a write is 3 sent and
    // 3 echoed.
    m_cell->transaction.bytes.reserve(static_cast<std::size_t>(access.address.size()) *
                                      (access.way == link::CellAccess::Way::Read ? 4 : 6));
}

void TrafficDecoder::flush() {
    // The order matters: the unit's bytes may belong to the cell, and held lines can go only once
    // both have ended.
    closeUnitCutShort();
    flushCell();
    emitDeferredWhenSettled();
}

}  // namespace varnox::core
