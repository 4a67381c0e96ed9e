// The byte protocol as the PC sees it: attention, mode select, memory read and write.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "link/ProgramLoadRequest.h"
#include "sim/Board.h"

namespace varnox::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One byte from the PC and what the board must answer to it.
struct Step {
    std::uint8_t in;
    // The board's answer to that byte; empty means the board stays silent.
    Bytes out;
};

// memory is stored before the first step, memoryAfter is checked after the last step, and faults
// is switched on before any byte is sent.
struct ProtocolCase {
    std::string name;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> memory;
    std::vector<Step> steps;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> memoryAfter = {};
    BoardFaults faults = {};
};

class BoardProtocol : public ::testing::TestWithParam<ProtocolCase> {};

TEST_P(BoardProtocol, AnswersEachByteAsTheRealBoard) {
    Board board;
    board.faults() = GetParam().faults;
    for (const auto& [address, value] : GetParam().memory) board.memory().setByte(address, value);
    for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
        const Step& step = GetParam().steps[i];
        // Unary + prints the byte as a number instead of a character.
        EXPECT_EQ(board.receive(step.in), step.out) << "step " << i << ", byte sent " << +step.in;
    }
    for (const auto& [address, value] : GetParam().memoryAfter) {
        EXPECT_EQ(board.memory().byte(address), value) << "byte " << address;
    }
}

const Bytes none{};
// With this value stored at this byte, mode 3 (program mode) can be entered; without it the board
// answers 00 to the mode byte.
const std::pair<std::uint16_t, std::uint8_t> loadRequest{link::loadRequestByte,
                                                         link::loadRequestValue};

// In read mode the first byte is echoed as the address high byte and the second is answered with
// the memory there, so 02 then 4B reads 0x024B. FF as a high byte is attention; as a low byte it
// is part of the address. Write mode echoes the high byte, the low byte and the data, and stores
// the data. A program record (length, address, data) is answered with its byte sum modulo 256:
// 02+20+00+FF+01 = 0x122 gives 0x22. The refuse and wrong-sum faults answer 00 or a wrong sum
// instead.
INSTANTIATE_TEST_SUITE_P(
    Table, BoardProtocol,
    ::testing::Values(
        ProtocolCase{"IgnoresEverythingButAttentionAtFirst",
                     {},
                     {{0x01, none}, {0x02, none}, {0x55, none}, {0xFF, {0x55}}}},
        ProtocolCase{"ReadModeEchoesHighAndAnswersData",
                     {{0x024B, 0x11}, {0x024C, 0x22}, {0x0000, 0x33}},
                     {{0xFF, {0x55}},
                      {0x01, {0x55}},
                      {0x02, {0x02}},
                      {0x4B, {0x11}},
                      {0x02, {0x02}},
                      {0x4C, {0x22}},
                      {0x00, {0x00}},
                      {0x00, {0x33}}}},
        ProtocolCase{"ReadModeTakesFFAsLowByte",
                     {{0x01FF, 0x99}},
                     {{0xFF, {0x55}}, {0x01, {0x55}}, {0x01, {0x01}}, {0xFF, {0x99}}}},
        ProtocolCase{"ReadModeTakesFFAsHighByteForAttention",
                     {{0xFF02, 0x99}},
                     {{0xFF, {0x55}}, {0x01, {0x55}}, {0xFF, {0x55}}, {0x02, {0x55}}}},
        ProtocolCase{"WriteModeEchoesAndStores",
                     {},
                     {{0xFF, {0x55}},
                      {0x02, {0x55}},
                      {0x01, {0x01}},
                      {0x00, {0x00}},
                      {0x2A, {0x2A}},
                      {0x01, {0x01}},
                      {0x01, {0x01}},
                      {0x2B, {0x2B}}},
                     {{0x0100, 0x2A}, {0x0101, 0x2B}}},
        ProtocolCase{"WriteModeTakesFFAsLowAndDataByte",
                     {},
                     {{0xFF, {0x55}},
                      {0x02, {0x55}},
                      {0x00, {0x00}},
                      {0xFF, {0xFF}},
                      {0xFF, {0xFF}},
                      {0x00, {0x00}}},
                     {{0x00FF, 0xFF}}},
        ProtocolCase{"AttentionBetweenWritesLeavesWriteMode",
                     {{0x0005, 0x07}},
                     {{0xFF, {0x55}},
                      {0x02, {0x55}},
                      {0xFF, {0x55}},
                      {0x01, {0x55}},
                      {0x00, {0x00}},
                      {0x05, {0x07}}}},
        ProtocolCase{"AttentionBetweenReadsLeavesReadMode",
                     {},
                     {{0xFF, {0x55}},
                      {0x01, {0x55}},
                      {0x00, {0x00}},
                      {0x05, {0x00}},
                      {0xFF, {0x55}},
                      {0x02, {0x55}},
                      {0x00, {0x00}},
                      {0x05, {0x05}},
                      {0x06, {0x06}}},
                     {{0x0005, 0x06}}},
        ProtocolCase{"RepeatedAttentionWhileAwaitingModeIsAnsweredEachTime",
                     {},
                     {{0xFF, {0x55}}, {0xFF, {0x55}}, {0xFF, {0x55}}, {0x01, {0x55}}}},
        ProtocolCase{
            "UnknownModeIsRefusedAndAttentionIsNeededAgain",
            {},
            {{0xFF, {0x55}}, {0x07, {0x00}}, {0x01, none}, {0xFF, {0x55}}, {0x01, {0x55}}}},
        ProtocolCase{"ModeByteZeroIsUnknown", {}, {{0xFF, {0x55}}, {0x00, {0x00}}}},
        ProtocolCase{"ProgramModeOnlyAfterTheLoadRequest",
                     {},
                     {{0xFF, {0x55}}, {0x03, {0x00}}, {0x01, none}, {0xFF, {0x55}}}},
        ProtocolCase{"ProgramModeStoresRecordsAndAnswersEachWithItsSum",
                     {loadRequest},
                     {{0xFF, {0x55}},
                      {0x03, {0x55}},
                      {0x02, none},  // length, address, data: FF is data inside a record
                      {0x20, none},
                      {0x00, none},
                      {0xFF, none},
                      {0x01, {0x22}},  // 02 + 20 + 00 + FF + 01
                      {0x00, none},    // an empty record is answered after its address
                      {0x30, none},
                      {0x00, {0x30}},
                      {0xFF, {0x55}},  // between records: the exit
                      {0x01, {0x55}}},
                     {{0x2000, 0xFF}, {0x2001, 0x01}}},
        ProtocolCase{"ProgramModeRefused",
                     {loadRequest},
                     {{0xFF, {0x55}}, {0x03, {0x00}}},
                     {},
                     {.refuseProgramMode = true}},
        ProtocolCase{"ProgramModeWrongSumOnTheSecondRecord",
                     {loadRequest},
                     {{0xFF, {0x55}},
                      {0x03, {0x55}},
                      {0x00, none},
                      {0x20, none},
                      {0x00, {0x20}},
                      {0x00, none},
                      {0x20, none},
                      {0x00, {0x21}}},
                     {},
                     {.wrongSumOnRecord = 2}},
        ProtocolCase{"ProgramModeExitRefused",
                     {loadRequest},
                     {{0xFF, {0x55}},
                      {0x03, {0x55}},
                      {0xFF, {0x00}},
                      {0x01, none},  // still in program mode: a record
                      {0x20, none},
                      {0x00, none},
                      {0x07, {0x28}}},
                     {{0x2000, 0x07}},
                     {.refuseProgramExit = true}},
        ProtocolCase{"ProgCableMarksTheProgCellOnly",
                     {{595, 1}, {95, 2}},
                     {{0xFF, {0x55}},
                      {0x01, {0x55}},
                      {0x02, {0x02}},
                      {0x53, {170}},
                      {0x00, {0x00}},
                      {0x5F, {0x00}}}}),
    [](const auto& info) { return info.param.name; });

// readCell sends the address high byte and then the low byte to a board left in read mode. It
// returns the answer to the low byte.
TEST(BoardCable, MovingTheCableShowsOnTheNextReadWithoutReselectingTheMode) {
    Board board;
    for (std::uint8_t b : {0xFF, 0x01}) board.receive(b);
    const auto readCell = [&board](std::uint16_t address) {
        board.receive(static_cast<std::uint8_t>(address >> 8));
        return board.receive(static_cast<std::uint8_t>(address & 0xFF));
    };

    // With the Prog cable B595 reads 170 and B95 reads 0. With Cal, B595 reads 0 and B95 reads 85,
    // whatever the cells hold, as the ProgCable row shows with 1 and 2 stored.
    EXPECT_EQ(readCell(595), Bytes{170});
    board.setCable(Cable::Cal);
    EXPECT_EQ(readCell(595), Bytes{0});
    EXPECT_EQ(readCell(95), Bytes{85});
    board.setCable(Cable::Prog);
    EXPECT_EQ(readCell(95), Bytes{0});
}

TEST(BoardCable, WritesToTheIdentificationCellsDoNotMaskTheCable) {
    Board board;
    // Write mode stores 0 in B595 (0x0253), yet the read below still gives the Prog cable's 170.
    for (std::uint8_t b : {0xFF, 0x02, 0x02, 0x53, 0x00}) board.receive(b);  // B595 = 0
    for (std::uint8_t b : {0xFF, 0x01, 0x02}) board.receive(b);
    EXPECT_EQ(board.receive(0x53), Bytes{170});
}

// A mode that answers nothing and sits inside a command after any byte but 0x00, as program
// mode does between records.
class RecordingMode final : public ModeHandler {
public:
    // seen is held by reference, so the vector must outlive the handler; the fixture's member
    // does.
    explicit RecordingMode(Bytes& seen) : m_seen(seen) {}
    // Records every byte, answers only 0x00, with 0xA5, and reports a boundary only right after
    // 0x00.
    void receive(std::uint8_t byte, Bytes& answers) override {
        m_seen.push_back(byte);
        m_boundary = byte == 0x00;
        if (byte == 0x00) answers.push_back(0xA5);
    }
    // The board asks this to decide whether a following 0xFF is attention or a byte for the mode,
    // as the tests below show.
    bool atCommandBoundary() const override { return m_boundary; }

private:
    Bytes& m_seen;
    // Starts true, so before any byte the mode reports itself at a boundary.
    bool m_boundary = true;
};

// Registers a factory for mode byte 3 that counts each handler it makes; all handlers record into
// seen.
class PluggableMode : public ::testing::Test {
protected:
    Board board;
    Bytes seen;
    int made = 0;

    void SetUp() override {
        board.registerMode(3, [this](Board&) {
            ++made;
            return std::make_unique<RecordingMode>(seen);
        });
    }
    // Uses the receive overload that appends to one answer buffer, so the answers to all the bytes
    // come back joined.
    Bytes send(const Bytes& bytes) {
        Bytes answers;
        for (std::uint8_t b : bytes) board.receive(b, answers);
        return answers;
    }
};

// After 0x10 the mode is inside a command, so 0xFF reaches it as data and only the closing 0x00 is
// answered.
TEST_F(PluggableMode, RegisteredModeGetsEveryByteAndFFInsideItsCommands) {
    EXPECT_EQ(send({0xFF, 0x03}), (Bytes{0x55, 0x55}));
    EXPECT_EQ(send({0x10, 0xFF, 0x20, 0x00}), Bytes{0xA5});
    EXPECT_EQ(seen, (Bytes{0x10, 0xFF, 0x20, 0x00}));
}

// After 0x00 the mode is at a boundary, so 0xFF is attention and never reaches it. Selecting mode
// 3 again calls the factory a second time.
TEST_F(PluggableMode, FFAtItsBoundaryIsAttentionAndReentryMakesAFreshHandler) {
    send({0xFF, 0x03, 0x00});
    EXPECT_EQ(send({0xFF}), Bytes{0x55});
    EXPECT_EQ(seen, Bytes{0x00});
    send({0x03});
    EXPECT_EQ(made, 2);
}

TEST_F(PluggableMode, RegisteringOverABuiltInModeReplacesIt) {
    // Mode 1 now goes to the recording handler, so 02 and 4B are recorded instead of being
    // answered as a read.
    board.registerMode(1, [this](Board&) { return std::make_unique<RecordingMode>(seen); });
    send({0xFF, 0x01, 0x02, 0x4B});
    EXPECT_EQ(seen, (Bytes{0x02, 0x4B}));
}

// The 0x07 sent before attention is logged even though it gets no answer, and each answer is
// logged right after the byte that caused it.
TEST(BoardLog, ReportsEveryByteInAndOutInOrder) {
    Board board;
    std::vector<std::pair<Direction, std::uint8_t>> log;
    board.setLog([&log](Direction d, std::uint8_t b) { log.emplace_back(d, b); });

    for (std::uint8_t b : {0x07, 0xFF, 0x01}) board.receive(b);

    using enum Direction;
    EXPECT_EQ(log, (std::vector<std::pair<Direction, std::uint8_t>>{{ToBoard, 0x07},
                                                                    {ToBoard, 0xFF},
                                                                    {FromBoard, 0x55},
                                                                    {ToBoard, 0x01},
                                                                    {FromBoard, 0x55}}));
    // Ignored bytes count as received too.
    EXPECT_EQ(board.bytesReceived(), 3u);
}

}  // namespace
}  // namespace varnox::sim
