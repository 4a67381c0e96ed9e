// The traffic monitor's decoder and ring: what the real link puts on the wire against the
// in-process board, decoded line by line, and the bound on what is kept.
#include <gtest/gtest.h>

#include <functional>

#include "core/TrafficDecoder.h"
#include "core/TrafficRecorder.h"
#include "core/TrafficText.h"
#include "sim/LimitSwitch.h"
#include "tests/support/LinkFixture.h"

namespace varnox::testing {
namespace {

using core::TrafficKind;
using core::TrafficTransaction;
using K = TrafficKind;

// A decoded transaction reduced to its kind and text, so a whole expected list can be compared
// with the defaulted ==.
struct Line {
    TrafficKind kind;
    std::string text;
    bool operator==(const Line&) const = default;
};

// Lets gtest print a mismatching Line as "kind: text" rather than raw bytes.
std::ostream& operator<<(std::ostream& out, const Line& line) {
    return out << core::trafficKindName(line.kind) << ": " << line.text;
}

// Every byte the link traced, in order, to check that the decoder places each one once.
class ByteTrace final : public link::TraceSink {
public:
    std::vector<core::TrafficByte> bytes;
    // Called once per byte the link traces. The byte is kept with its time and direction as the
    // reference that the decoder's placement is checked against.
    void traced(link::Duration at, link::TraceDirection direction, std::uint8_t byte) override {
        bytes.push_back({at, direction, byte});
    }
};

// The four-iterator std::equal also fails when the lengths differ. The comparison is field by
// field: time, direction and value.
bool sameBytes(const std::vector<core::TrafficByte>& a, const std::vector<core::TrafficByte>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.at == y.at && x.direction == y.direction && x.value == y.value;
    });
}

class DecodedLink : public LinkFixture {
protected:
    // Built from the board and clock of LinkFixture, which are constructed first because they
    // belong to the base class.
    sim::LimitSwitch pls{board, clock};
    std::vector<TrafficTransaction> decoded;
    // The callback appends each finished transaction to decoded, which is declared above it and so
    // already exists when the decoder is built.
    core::TrafficDecoder decoder{
        [this](TrafficTransaction&& transaction) { decoded.push_back(std::move(transaction)); }};
    ByteTrace trace;

    // The sinks are attached only after going online. The bytes of going online therefore reach
    // neither the decoder nor the trace, and each case's lines begin with its own attention.
    void SetUp() override {
        goOnline();
        rs.addTraceSink(&decoder);
        rs.addTraceSink(&trace);
    }

    std::vector<Line> lines() {
        // Hands on whatever transaction the decoder still holds open. Without it the last line of
        // a case, such as the ready reply or scale360, would be missing from the list.
        decoder.flush();
        std::vector<Line> result;
        for (const auto& transaction : decoded)
            result.push_back({transaction.kind, transaction.text});
        return result;
    }

    // The bytes of all transactions, in order of their lines.
    std::vector<core::TrafficByte> placedBytes() const {
        // Joining the bytes of each transaction in line order must reproduce the trace exactly,
        // byte for byte.
        std::vector<core::TrafficByte> bytes;
        for (const auto& transaction : decoded) {
            bytes.insert(bytes.end(), transaction.bytes.begin(), transaction.bytes.end());
        }
        return bytes;
    }
};

// Lines shared by many cases. The silent variants come from a board that never answers.
const Line attention{K::Attention, "attention"};
const Line readMode{K::ModeSelect, "mode 1 (memory read)"};
const Line writeMode{K::ModeSelect, "mode 2 (memory write)"};
const Line timeOut{K::Fault, "time-out: no reply from the board"};
const Line resync{K::Fault, "resynchronise: attention sent again"};
const Line silentAttention{K::Attention, "attention: no answer"};
const Line ready{K::LimitSwitch, "PLS ready? ready"};
const Line scaleRead{K::ModeSelect, "mode 24 (PLS scale factor read)"};
const Line scale360{K::LimitSwitch, "PLS scale factor -> 360"};

// What a case may set up before the link acts.
struct Setup {
    // References, so an arrange step changes the fixture's own board, limit switch and prompter
    // before the link acts.
    sim::Board& board;
    sim::LimitSwitch& pls;
    ScriptedPrompter& prompter;
};

// arrange prepares the board, act drives the link, and expected lists every decoded line in order.
struct DecodeCase {
    const char* name;
    std::function<void(Setup)> arrange;
    std::function<void(link::RSComm&)> act;
    std::vector<Line> expected;
};

class DecodeTable : public DecodedLink, public ::testing::WithParamInterface<DecodeCase> {};

// Multi-byte values are low byte first. 1500 = 5 × 256 + 220, so B628 is 220 and B629 is 5.
// Writing 1234 = 4 × 256 + 210 gives 210 and 4. A bit write reads its byte first: 15 with bit 6
// set becomes 15 + 64 = 79. The scale-factor read (mode 24) comes before the setpoint and the
// pulse train, but not before the offset write.
const DecodeCase decodeCases[] = {
    {"ByteRead",
     [](Setup) {},
     [](link::RSComm& rs) { rs.RSRead("B34"); },
     {attention, readMode, {K::MemoryRead, "B34 -> 0"}}},
    {"WordReadShowsItsPartsAndValue",
     [](Setup t) { t.board.memory().setCell("W628", 1500); },
     [](link::RSComm& rs) { rs.RSRead("W628"); },
     {attention, readMode, {K::MemoryRead, "W628 -> 1500 (B628 -> 220, B629 -> 5)"}}},
    {"DoubleWordShowsItsTwoWordsAndBytes",
     [](Setup t) {
         // The double word is shown as W1102 × 10000 + W1100: 12 × 10000 + 3456 = 123456. 3456 =
         // 13 × 256 + 128, so B1100 is 128 and B1101 is 13.
         t.board.memory().setCell("W1100", 3456);
         t.board.memory().setCell("W1102", 12);
     },
     [](link::RSComm& rs) { rs.RSRead("D1100"); },
     {attention,
      readMode,
      {K::MemoryRead,
       "D1100 -> 123456 (12 x 10000 + 3456; B1100 -> 128, B1101 -> 13, B1102 -> 12, "
       "B1103 -> 0)"}}},
    {"BitReadShowsTheByte",
     [](Setup t) { t.board.memory().setByte(34, 4); },
     [](link::RSComm& rs) { rs.RSRead("F18"); },
     {attention, readMode, {K::MemoryRead, "F18 -> 1 (B34 -> 4)"}}},
    // On the wire these are a word read; the link's notice keeps them two byte reads.
    {"NeighbouringByteReadsStayTwoLines",
     [](Setup t) { t.board.memory().setCell("W1002", 0x0102); },
     [](link::RSComm& rs) {
         // W1002 holds 0x0102, so low-byte-first B1002 is 2 and B1003 is 1.
         rs.RSRead("B1002");
         rs.RSRead("B1003");
     },
     {attention, readMode, {K::MemoryRead, "B1002 -> 2"}, {K::MemoryRead, "B1003 -> 1"}}},
    {"WordWrite",
     [](Setup) {},
     [](link::RSComm& rs) { rs.RSWrite("W1108", "1234"); },
     {attention, writeMode, {K::MemoryWrite, "W1108 <- 1234 (B1108 <- 210, B1109 <- 4)"}}},
    {"BitWriteReadsItsByteFirst",
     [](Setup t) { t.board.memory().setByte(36, 0x0F); },
     [](link::RSComm& rs) { rs.RSWrite("B36.6", "1"); },
     {attention,
      readMode,
      {K::MemoryRead, "B36 -> 15"},
      attention,
      writeMode,
      {K::MemoryWrite, "B36.6 <- 1 (B36 <- 79)"}}},
    {"WrongEchoInAWriteAndItsRetry",
     [](Setup t) { t.board.faults().wrongEchoOn = t.board.bytesReceived() + 4; },
     [](link::RSComm& rs) { rs.RSWrite("B34", "7"); },
     {attention,
      writeMode,
      {K::MemoryWrite, "B34 <- 7 (wrong echo)"},
      {K::Fault, "wrong echo"},
      {K::Fault, "tried again"},
      attention,
      writeMode,
      {K::MemoryWrite, "B34 <- 7"}}},
    {"WrongEchoInARead",
     [](Setup t) { t.board.faults().wrongEchoOn = t.board.bytesReceived() + 3; },
     [](link::RSComm& rs) { rs.RSRead("B34"); },
     {attention,
      readMode,
      {K::MemoryRead, "read: address high byte 0 echoed as 1 (wrong echo)"},
      {K::Fault, "wrong echo"}}},
    {"SilentBoardTimesOutResynchronisesAndAsks",
     [](Setup t) {
         // A board that never answers times out, resynchronises with attention, and tries again.
         // On the third time-out the no-reply box is shown, and this case answers it with Cancel.
         t.board.faults().silent = true;
         t.prompter.answer(link::Answer::Cancel);
     },
     [](link::RSComm& rs) { rs.RSRead("B34"); },
     {silentAttention,
      timeOut,
      resync,
      silentAttention,
      timeOut,
      resync,
      silentAttention,
      timeOut,
      {K::Fault, "no-reply box answered Cancel"}}},
    {"LimitSwitchValueRead",
     [](Setup) {},
     [](link::RSComm& rs) { rs.PLSScaleFactor(); },
     {attention, scaleRead, scale360}},
    {"SingleSetpointAndItsReadyWait",
     [](Setup) {},
     [](link::RSComm& rs) { rs.SingleSetpoint(3, 100, 200, false); },
     {attention,
      scaleRead,
      scale360,
      attention,
      {K::ModeSelect, "mode 27 (PLS setpoint or clear)"},
      {K::LimitSwitch, "PLS ch3 single setpoint ON 100, OFF 200"},
      ready}},
    {"BusyReadyWait",
     [](Setup t) { t.pls.faults().busyPolls = 2; },
     [](link::RSComm& rs) { rs.ClearPLSChan(5); },
     {attention,
      {K::ModeSelect, "mode 27 (PLS setpoint or clear)"},
      {K::LimitSwitch, "PLS clear ch5"},
      {K::LimitSwitch, "PLS ready? busy"},
      {K::LimitSwitch, "PLS ready? busy"},
      ready}},
    {"PulseTrain",
     [](Setup) {},
     [](link::RSComm& rs) { rs.PulseTrain(0, 15, 15, 0); },
     {attention,
      scaleRead,
      scale360,
      attention,
      {K::ModeSelect, "mode 43 (PLS pulse train)"},
      {K::LimitSwitch, "PLS ch0 pulse train from 0: 15 ON, 15 OFF divisions"},
      ready}},
    {"OffsetWrite",
     [](Setup) {},
     [](link::RSComm& rs) { rs.writePLSOffset(10); },
     {attention,
      {K::ModeSelect, "mode 42 (PLS offset write)"},
      {K::LimitSwitch, "PLS offset <- 10"},
      ready}},
    {"RecallOfASetpoint",
     [](Setup t) { t.pls.setSingleSetpoint(3, 100, 200); },
     [](link::RSComm& rs) { rs.RecallChannel(3); },
     {attention,
      {K::ModeSelect, "mode 9 (PLS channel recall)"},
      {K::LimitSwitch, "PLS recall ch3 -> ON at 100"}}},
    {"ConfigurationUpload",
     [](Setup) {},
     [](link::RSComm& rs) { rs.PLSConfigUpload(); },
     {attention,
      {K::ModeSelect, "mode 12 (PLS configuration upload)"},
      {K::LimitSwitch,
       "PLS configuration upload: 8 channels, program 0, advances 0 0 0 0 0 0 0 0; bytes 10-18: "
       "0 0 0 0 0 0 0 0 0"}}},
};

// Besides the lines, every traced byte must sit in exactly one transaction in its original order.
// The wrong-echo cases show a write being tried again in full, while the read is left as a failure
// with no retry.
TEST_P(DecodeTable, DecodesEveryByteOnceInOrder) {
    GetParam().arrange({board, pls, prompter});
    GetParam().act(rs);
    EXPECT_EQ(lines(), GetParam().expected);
    EXPECT_TRUE(sameBytes(placedBytes(), trace.bytes))
        << "a byte the link traced was dropped, doubled or moved";
}

// Each case's name becomes its test name, so names must be unique and made only of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(TheRealLink, DecodeTable, ::testing::ValuesIn(decodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The dump's steps on the held link: the load request, program mode, a record and its sum.
TEST_F(DecodedLink, ProgramRecordsShowTheirSumsAndAWrongOne) {
    // The board answers the second record with a wrong sum.
    board.faults().wrongSumOnRecord = 2;
    const std::uint8_t data[] = {0x01, 0x02, 0x03, 0xF0};
    rs.hold([&](link::HeldLink& held) {
        held.programMode.requestLoad();
        held.programMode.enter();
        // The sums fit the low byte of count + address bytes + data: 04 + 20 + 00 + 01 + 02 + 03 +
        // F0 = 11A, giving 1A. The record at 2004 adds 4 more, giving 1E.
        held.programMode.sendRecord(0x2000, data);
        held.programMode.sendRecord(0x2004, data);
        held.programMode.leave();
    });

    const auto all = lines();
    ASSERT_GE(all.size(), 5u);
    // Only the last five lines are fixed, because the load request puts its own traffic ahead of
    // program mode.
    const std::vector<Line> tail(all.end() - 5, all.end());
    EXPECT_EQ(
        tail,
        (std::vector<Line>{
            attention,
            {K::ProgramMode, "mode 3 (program mode)"},
            {K::ProgramMode, "program record 2000H, 4 bytes, sum 1A"},
            {K::ProgramMode, "program record 2004H, 4 bytes, sum 1E, board answered 1F: wrong sum"},
            {K::ProgramMode, "attention: program mode left"}}));
    // After attention and the write mode, the load request shows up as a plain byte write.
    EXPECT_EQ(all[2], (Line{K::MemoryWrite, "B8181 <- 165"}));
    EXPECT_TRUE(sameBytes(placedBytes(), trace.bytes));
}

// Bytes that fit no mode are handed on as they are.
TEST(TrafficDecoder, BytesItCannotPlaceAreShownRaw) {
    // Driven by hand without a link: the bytes and times come only from the traced calls below.
    std::vector<TrafficTransaction> decoded;
    core::TrafficDecoder decoder([&](TrafficTransaction&& t) { decoded.push_back(std::move(t)); });
    using D = link::TraceDirection;
    decoder.traced(link::Duration(1), D::Received, 0x42);  // nothing asked
    decoder.traced(link::Duration(2), D::Sent, 0x12);      // no attention yet
    decoder.traced(link::Duration(3), D::Sent, 0xFF);
    decoder.traced(link::Duration(4), D::Received, 0x55);
    decoder.traced(link::Duration(5), D::Sent, 0x63);  // a mode this program never uses
    decoder.traced(link::Duration(6), D::Received, 0x00);
    decoder.flush();

    // The four transactions are: the unasked 42, the 12 sent before any attention, the FF/55
    // attention, and mode byte 63 (99) refused with 00.
    ASSERT_EQ(decoded.size(), 4u);
    EXPECT_EQ(decoded[0].kind, K::Raw);
    EXPECT_EQ(core::trafficHex(decoded[0]), "<-42");
    EXPECT_EQ(decoded[1].kind, K::Raw);
    EXPECT_EQ(core::trafficHex(decoded[1]), "->12");
    EXPECT_EQ(decoded[3].text, "mode 99 (unknown to this program) refused (answer 00)");
    // Times measured from a zero origin, so 3 ticks print as 0.000. The line shows both bytes of
    // the attention with their directions.
    EXPECT_EQ(core::trafficLine(decoded[2], core::trafficSeconds(decoded[2].at, {})),
              "0.000  attention     attention  ->FF <-55");
}

// ---- the ring --------------------------------------------------------------------------------

TrafficTransaction withBytes(std::size_t count) {
    // Only the byte count matters here, because the ring weighs a transaction by its bytes.
    TrafficTransaction transaction;
    transaction.bytes.resize(count);
    return transaction;
}

TEST(TrafficRing, DropsWholeOldTransactionsAndNeverHoldsMoreThanItsBound) {
    // The bound is a weight, not a count of transactions. Each transaction weighs its byte count,
    // and one with no bytes weighs 1, so 4 + 4 + 1 = 9. Pushing 4 more would make 13, so the
    // oldest whole transaction goes, leaving 4 + 1 + 4 = 9. Numbers start at 1, so the first left
    // is number 2 and number 1 can no longer be found.
    core::TrafficRing ring(10);
    ring.push(withBytes(4));
    ring.push(withBytes(4));
    ring.push(withBytes(0));  // a fault line weighs one
    EXPECT_EQ(ring.weight(), 9u);
    ring.push(withBytes(4));  // the first goes, whole
    EXPECT_EQ(ring.size(), 3u);
    EXPECT_EQ(ring.firstNumber(), 2u);
    EXPECT_EQ(ring.weight(), 9u);
    EXPECT_EQ(ring.find(1), nullptr);
    ASSERT_NE(ring.find(4), nullptr);
    EXPECT_EQ(ring.find(4)->number, 4u);

    ring.clear();
    EXPECT_TRUE(ring.empty());
    ring.push(withBytes(2));
    // clear empties the ring but keeps counting, so the next transaction is number 5, not 1.
    EXPECT_EQ(ring[0].number, 5u) << "numbers go on after a clear";
}

// A long run of real traffic: the ring stays within its bound and keeps the newest.
TEST_F(LinkFixture, RecorderKeepsTheNewestTrafficWithinItsBound) {
    goOnline();
    core::TrafficRecorder recorder(1000);
    rs.addTraceSink(&recorder);
    board.memory().setCell("W628", 77);
    std::size_t highest = 0;
    // The highest weight is sampled after each read to prove the bound held throughout, not just
    // at the end. clearWire stops the fixture's wire record from growing over 400 reads.
    for (int i = 0; i < 400; ++i) {
        rs.RSRead(i % 2 == 0 ? "W628" : "B34");
        highest = std::max(highest, recorder.ring().weight());
        port.clearWire();
    }
    rs.removeTraceSink(&recorder);

    const core::TrafficRing& ring = recorder.ring();
    EXPECT_LE(highest, 1000u);
    EXPECT_GT(ring.weight(), 990u) << "the ring should be nearly full";
    EXPECT_EQ(ring[ring.size() - 1].text, "B34 -> 0");
    EXPECT_EQ(ring[ring.size() - 2].text, "W628 -> 77 (B628 -> 77, B629 -> 0)");
    // Numbering above 1 shows that older transactions were dropped while the newest two stayed.
    EXPECT_GT(ring.firstNumber(), 1u) << "the oldest transactions should have dropped off";
}

}  // namespace
}  // namespace varnox::testing
