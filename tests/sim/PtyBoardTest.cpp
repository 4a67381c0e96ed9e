// varnox-board as the PC program meets it: a serial device found through Support/ports.
#include <gtest/gtest.h>

#include "tests/support/CaseName.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <csignal>
#include <fstream>

#include "../support/ChildProcess.h"
#include "../support/TempFolder.h"

namespace varnox::sim {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The client end of the board's device, made raw as a serial port program would, or left
// as the board set it up.
class ClientPort {
public:
    enum class Setup { MakeRaw, AsFound };

    explicit ClientPort(const fs::path& device, Setup setup = Setup::MakeRaw)
        : m_fd(open(device.c_str(), O_RDWR | O_NOCTTY)) {
        termios raw{};
        if (m_fd < 0 || setup == Setup::AsFound || tcgetattr(m_fd, &raw) != 0) return;
        cfmakeraw(&raw);
        tcsetattr(m_fd, TCSANOW, &raw);
    }
    ~ClientPort() {
        if (m_fd >= 0) close(m_fd);
    }
    ClientPort(const ClientPort&) = delete;
    ClientPort& operator=(const ClientPort&) = delete;

    bool isOpen() const { return m_fd >= 0; }

    // Sends one byte and waits up to 5 s for one back.
    std::optional<std::uint8_t> exchange(std::uint8_t byte) {
        if (write(m_fd, &byte, 1) != 1) return std::nullopt;
        pollfd in{m_fd, POLLIN, 0};
        std::uint8_t answer = 0;
        if (poll(&in, 1, 5000) != 1 || read(m_fd, &answer, 1) != 1) return std::nullopt;
        return answer;
    }

    // In read mode: the address high byte comes back as it went, the low byte brings the data.
    std::optional<std::uint8_t> readByte(std::uint16_t address) {
        const auto high = static_cast<std::uint8_t>(address >> 8);
        if (exchange(high) != high) return std::nullopt;
        return exchange(static_cast<std::uint8_t>(address & 0xFF));
    }

private:
    int m_fd;
};

std::vector<std::string> boardCommand(std::vector<std::string> args) {
    args.insert(args.begin(), VARNOX_BOARD_EXE);
    return args;
}

class SpawnedBoard : public ::testing::Test {
protected:
    testing::TempFolder folder;
    std::unique_ptr<testing::ChildProcess> board;
    fs::path device;

    void start(const std::vector<std::string>& args,
               testing::ChildProcess::Input input = testing::ChildProcess::Input::None) {
        board = std::make_unique<testing::ChildProcess>(boardCommand(args), input);
        const auto ready = board->readLine(10s);
        ASSERT_TRUE(ready && ready->rfind("ready /", 0) == 0)
            << "the board did not start: " << board->err();
        device = ready->substr(6);
    }
};

std::vector<std::string> readLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(SpawnedBoard, ServesThePresetWordThroughTheComLinkAndCleansUpOnSigterm) {
    const fs::path log = folder.path() / "board.log";
    ASSERT_NO_FATAL_FAILURE(start({"--com", "3", "--folder", folder.path().string(), "--set",
                                   "W300=1234", "--log", log.string()}));
    const fs::path link = folder.path() / "Support" / "ports" / "COM3";
    ASSERT_TRUE(fs::is_symlink(link));
    ASSERT_EQ(fs::read_symlink(link), device);

    {
        ClientPort port(fs::read_symlink(link));
        ASSERT_TRUE(port.isOpen());
        // Attention, read mode, then bytes 300 and 301 (0x012C, 0x012D).
        const std::vector<std::pair<std::uint8_t, std::uint8_t>> exchanges{
            {0xFF, 0x55}, {0x01, 0x55}, {0x01, 0x01}, {0x2C, 0xD2}, {0x01, 0x01}, {0x2D, 0x04}};
        for (const auto& [sent, expected] : exchanges) {
            EXPECT_EQ(port.exchange(sent), expected) << "sent " << +sent;
        }
    }

    board->signal(SIGTERM);
    EXPECT_EQ(board->finish(10s), 0) << board->err();
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));

    const auto lines = readLines(log);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_TRUE(lines[0].ends_with(" in ff")) << lines[0];
    EXPECT_TRUE(lines[7].ends_with(" out d2")) << lines[7];
    for (const auto& line : lines) {
        const auto point = line.find('.');
        ASSERT_NE(point, std::string::npos) << line;
        EXPECT_EQ(line.find(' '), point + 7) << line;  // six decimals
    }
}

TEST_F(SpawnedBoard, HandsOutARawDeviceThatOutlivesClientsAndPacesTheWireAtTheBaudRate) {
    ASSERT_NO_FATAL_FAILURE(start({"--baud", "9600", "--cable", "cal"}));
    {
        // A terminal left cooked would echo the board's answers back to it and hold the
        // client's input until a line end; the board hands out its device raw.
        ClientPort port(device, ClientPort::Setup::AsFound);
        EXPECT_EQ(port.exchange(0xFF), 0x55);
        EXPECT_EQ(port.exchange(0x01), 0x55);
    }
    ClientPort port(device);
    ASSERT_EQ(port.exchange(0xFF), 0x55);
    ASSERT_EQ(port.exchange(0x01), 0x55);

    // Each exchange costs a byte time in and one out: 20 bits at 9600 baud.
    constexpr int exchanges = 48;
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < exchanges / 2; ++i) {
        ASSERT_EQ(port.exchange(0x00), 0x00);
        ASSERT_EQ(port.exchange(95), 85);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - begin, exchanges * 20 * 1s / 9600);

    board->signal(SIGINT);
    EXPECT_EQ(board->finish(10s), 0) << board->err();
}

TEST_F(SpawnedBoard, ControlCommandsOnStandardInputChangeTheBoardItsClientReads) {
    ASSERT_NO_FATAL_FAILURE(start({"--control"}, testing::ChildProcess::Input::Pipe));
    ClientPort port(device);
    ASSERT_TRUE(port.isOpen());
    ASSERT_EQ(port.exchange(0xFF), 0x55);
    ASSERT_EQ(port.exchange(0x01), 0x55);
    EXPECT_EQ(port.readByte(300), 0x00);
    EXPECT_EQ(port.readByte(95), 0x00);

    // An answer that waited in a buffer would miss the deadline, as the board does not exit.
    ASSERT_TRUE(board->writeInput("set W300=1234\n", 5s));
    EXPECT_EQ(board->readLine(5s), "ok");
    // 1234 is 0x04D2, low byte first.
    EXPECT_EQ(port.readByte(300), 0xD2);
    EXPECT_EQ(port.readByte(301), 0x04);

    ASSERT_TRUE(board->writeInput("cable cal\n", 5s));
    EXPECT_EQ(board->readLine(5s), "ok");
    EXPECT_EQ(port.readByte(95), 85);
    EXPECT_EQ(port.readByte(595), 0);

    // The end of the commands answers the unfinished last line; the board serves on.
    ASSERT_TRUE(board->writeInput("get W300", 5s));
    board->closeInput();
    EXPECT_EQ(board->readLine(5s), "1234");
    EXPECT_EQ(port.readByte(301), 0x04);

    board->signal(SIGTERM);
    EXPECT_EQ(board->finish(10s), 0) << board->err();
    EXPECT_EQ(board->err(), "");
}

// As a USB adapter pulled out and plugged in again: the client's port fails, the port's link
// dangles, and the board comes back on a new terminal under the same link.
TEST_F(SpawnedBoard, UnplugTakesTheDeviceAwayAndReplugBringsItBackUnderTheSameLink) {
    ASSERT_NO_FATAL_FAILURE(start({"--com", "3", "--folder", folder.path().string(), "--control"},
                                  testing::ChildProcess::Input::Pipe));
    const fs::path link = folder.path() / "Support" / "ports" / "COM3";
    ClientPort before(link);
    ASSERT_EQ(before.exchange(0xFF), 0x55);
    ASSERT_TRUE(board->writeInput("replug\n", 5s));
    EXPECT_EQ(board->readLine(5s), "error: replug: the board is plugged in");

    ASSERT_TRUE(board->writeInput("unplug\n", 5s));
    EXPECT_EQ(board->readLine(5s), "ok");
    EXPECT_FALSE(before.exchange(0xFF));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_FALSE(fs::exists(link));
    EXPECT_FALSE(fs::exists(device));
    ASSERT_TRUE(board->writeInput("unplug\n", 5s));
    EXPECT_EQ(board->readLine(5s), "error: unplug: the board is unplugged");

    ASSERT_TRUE(board->writeInput("replug\n", 5s));
    const auto replugged = board->readLine(5s);
    ASSERT_TRUE(replugged && replugged->rfind("ok /", 0) == 0) << replugged.value_or("");
    EXPECT_EQ(fs::read_symlink(link), fs::path(replugged->substr(3)));
    ClientPort after(link);
    EXPECT_EQ(after.exchange(0xFF), 0x55);

    // Stopped while unplugged, the board still removes its link.
    ASSERT_TRUE(board->writeInput("unplug\n", 5s));
    EXPECT_EQ(board->readLine(5s), "ok");
    board->signal(SIGTERM);
    EXPECT_EQ(board->finish(10s), 0) << board->err();
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST_F(SpawnedBoard, WithMachineItRunsFromTheStartAndObeysTheGainFlagAtOnce) {
    ASSERT_NO_FATAL_FAILURE(start({"--machine", "--machine-speed", "900", "--control"},
                                  testing::ChildProcess::Input::Pipe));
    ClientPort port(device);
    ASSERT_TRUE(port.isOpen());
    ASSERT_EQ(port.exchange(0xFF), 0x55);
    ASSERT_EQ(port.exchange(0x01), 0x55);
    // W580 = 900 = 0x0384, and F42: the machine runs and may calibrate.
    EXPECT_EQ(port.readByte(580), 0x84);
    EXPECT_EQ(port.readByte(581), 0x03);
    EXPECT_EQ(port.readByte(37), 0x04);

    // F75 is bit 3 of byte 41; the raw gain and the applied volts move before the next read.
    ASSERT_EQ(port.exchange(0xFF), 0x55);
    ASSERT_EQ(port.exchange(0x02), 0x55);
    for (const std::uint8_t byte : {0x00, 41, 0x08}) EXPECT_EQ(port.exchange(byte), byte);
    ASSERT_EQ(port.exchange(0xFF), 0x55);
    ASSERT_EQ(port.exchange(0x01), 0x55);
    EXPECT_EQ(port.readByte(41), 0x00);
    EXPECT_EQ(port.readByte(53), 1);
    EXPECT_EQ(port.readByte(1000), 5);  // 1 x 1200 / 255 = 4.7 V

    ASSERT_TRUE(board->writeInput("machine status\n", 5s));
    const auto status = board->readLine(5s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->starts_with("running 900 cpm, good ")) << *status;
    EXPECT_TRUE(status->ends_with(", gain 1, threshold 0")) << *status;

    // Its PLC link works from the start; a link layer error can be injected.
    ASSERT_TRUE(board->writeInput("get F152 B4023 B4303\n", 5s));
    EXPECT_EQ(board->readLine(5s), "1 2 0");
    ASSERT_TRUE(board->writeInput("df1-error 0x10\n", 5s));
    EXPECT_EQ(board->readLine(5s), "ok");
    EXPECT_EQ(port.readByte(4018), 0x10);

    board->signal(SIGTERM);
    EXPECT_EQ(board->finish(10s), 0) << board->err();
}

TEST_F(SpawnedBoard, ItsLimitSwitchStartsAsOptionsSayAndTheLogNotesWhatTheClientProgrammed) {
    const fs::path log = folder.path() / "board.log";
    ASSERT_NO_FATAL_FAILURE(start(
        {"--pls", "single 3 100 200", "--pls", "scale=720", "--log", log.string(), "--control"},
        testing::ChildProcess::Input::Pipe));
    ClientPort port(device);
    ASSERT_TRUE(port.isOpen());
    // Recall channel 3: its ON point, 100.
    const std::vector<std::pair<std::uint8_t, std::uint8_t>> recall{
        {0xFF, 0x55}, {0x09, 0x55}, {0x03, 0x55}, {0x55, 0x01}, {0x55, 100}, {0x55, 0x00}};
    for (const auto& [sent, expected] : recall) {
        EXPECT_EQ(port.exchange(sent), expected) << "sent " << +sent;
    }
    // Clear it, with the ready wait.
    for (const std::uint8_t byte : {0xFF, 0x1B, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x38}) {
        EXPECT_EQ(port.exchange(byte), 0x55) << "sent " << +byte;
    }
    EXPECT_EQ(port.exchange(0x55), 0x00);
    EXPECT_EQ(port.exchange(0x55), 0x55);

    ASSERT_TRUE(board->writeInput("pls channel 3\npls status\n", 5s));
    EXPECT_EQ(board->readLine(5s), "ch3 empty");
    EXPECT_EQ(board->readLine(5s), "scale 720, offset 0, speed 0 rpm, position 0");
    board->signal(SIGTERM);
    EXPECT_EQ(board->finish(10s), 0) << board->err();

    // The one event comes between the command's last byte and the board's answer to it;
    // what the options set is not the client's doing.
    const auto lines = readLines(log);
    std::vector<std::size_t> events;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(" pls ") != std::string::npos) events.push_back(i);
    }
    ASSERT_EQ(events.size(), 1u);
    const std::size_t at = events[0];
    ASSERT_GT(at, 0u);
    ASSERT_LT(at + 1, lines.size());
    EXPECT_TRUE(lines[at].ends_with(" pls clear ch3")) << lines[at];
    EXPECT_TRUE(lines[at - 1].ends_with(" in 00")) << lines[at - 1];
    EXPECT_TRUE(lines[at + 1].ends_with(" out 55")) << lines[at + 1];
}

struct RefusedStart {
    std::vector<std::string> args;
    std::string message;
};

class RefusedBoardStart : public SpawnedBoard,
                          public ::testing::WithParamInterface<RefusedStart> {};

TEST_P(RefusedBoardStart, ExitsWithStatusTwoAndTheUsageLine) {
    std::vector<std::string> args = GetParam().args;
    if (args.size() == 2 && args[0] == "--preset") {
        args[1] = folder.write("p.txt", "W1=1\nW2=seven\n").string();
    }
    testing::ChildProcess process(boardCommand(args));
    EXPECT_EQ(process.finish(10s), 2);
    const std::string errors = process.err();
    EXPECT_NE(errors.find(GetParam().message), std::string::npos) << errors;
    EXPECT_NE(errors.find("usage: varnox-board [--com N --folder DIR]"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedBoardStart,
    ::testing::Values(RefusedStart{{"--baud", "300"}, "bad value for --baud: '300'"},
                      RefusedStart{{"--preset", ""}, "p.txt line 2: 'W2=seven'"}),
    [](const auto& info) { return caseName(info.param.args[0]); });

}  // namespace
}  // namespace varnox::sim
