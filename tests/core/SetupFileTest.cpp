/*
 * Checks SetupFile's byte format and its file handling. The format is a length-prefixed version
 * tag, then two arrays (addresses as length-prefixed strings, values as 32-bit numbers), each
 * behind a 10-byte descriptor with a dimension count, an element count and a lower bound, then 28
 * 16-bit fields; all numbers are little-endian. decode must refuse any truncated or inconsistent
 * input, keep files with fewer rows, drop extra rows, and ignore trailing bytes. On disk, write
 * must replace the whole file through a temporary file that never outlives the call, and read must
 * refuse anything that is not a regular setup file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "core/SetupFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"

namespace varnox::core {
namespace {

using varnox::testing::FileSizeLimit;
using varnox::testing::readFile;
using varnox::testing::TempFolder;

// Offsets in the file of the default record.
constexpr std::size_t addressDescriptorAt = 15;
// The tag takes 2 + 13 bytes, so the address descriptor starts at 15 and the first address at 15 +
// 10.
constexpr std::size_t firstAddressAt = 25;
// 78 addresses of 2 + 5 bytes fill 25 to 517, where the value descriptor begins.
constexpr std::size_t valueDescriptorAt = 517;
constexpr std::size_t firstValueAt = valueDescriptorAt + 10;

// Low byte first, e.g. 13 becomes the bytes 0x0D, 0x00.
std::string le16(std::uint16_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// The low 16 bits go first, each half itself low byte first.
std::string le32(std::uint32_t value) {
    return le16(static_cast<std::uint16_t>(value & 0xFFFF)) +
           le16(static_cast<std::uint16_t>(value >> 16));
}

// Overwrites bytes in place at an offset; the length of the file stays the same.
void put(std::string& bytes, std::size_t at, const std::string& field) {
    bytes.replace(at, field.size(), field);
}

// Growing pads the new rows with "W2000" and 77, while shrinking cuts the rows off the end.
SetupRecord withRows(int rows) {
    SetupRecord record = defaultSetupRecord();
    record.ParamAddress.resize(rows, "W2000");
    record.ParamValue.resize(rows, 77);
    return record;
}

TEST(SetupFileTest, DefaultRecordHasTheDocumentedLayout) {
    const std::string bytes = SetupFile::encode(defaultSetupRecord());

    // 895 bytes = 15 for the tag + 10 + 492 for the addresses + 10 + 312 for the 78 values + 56
    // for the tail.
    ASSERT_EQ(bytes.size(), 895u);
    EXPECT_EQ(bytes.substr(0, 15), le16(13) + "VARNOX_R1.2.4");
    // One dimension, 78 elements, lower bound 0.
    EXPECT_EQ(bytes.substr(addressDescriptorAt, 10), le16(1) + le32(78) + le32(0));
    EXPECT_EQ(bytes.substr(firstAddressAt, 7), std::string("\x05\x00W1020", 7));
    EXPECT_EQ(bytes.substr(valueDescriptorAt, 10), le16(1) + le32(78) + le32(0));
    // Row 55 holds 234 and row 77 holds 10 in the defaults.
    EXPECT_EQ(bytes.substr(firstValueAt + 55 * 4, 4), le32(234));
    EXPECT_EQ(bytes.substr(firstValueAt + 77 * 4, 4), le32(10));

    // Channel count, scale factor, offset, program, 8 advances, 16 setpoints.
    std::string tail = le16(8) + le16(360) + le16(0) + le16(0);
    for (int i = 0; i < 8; ++i) tail += le16(0);
    for (const std::uint16_t setpoint : {15, 345, 0, 0, 0, 0, 0, 0, 15, 165, 0, 0, 0, 0, 0, 0}) {
        tail += le16(setpoint);
    }
    // The 28 tail fields take the last 56 bytes, starting right after the values at 839.
    EXPECT_EQ(bytes.substr(895 - 56), tail);
}

TEST(SetupFileTest, NegativeNumbersAreTwosComplementLittleEndian) {
    SetupRecord record = defaultSetupRecord();
    record.ParamValue[0] = -2;
    record.Setpoint[15] = std::numeric_limits<std::int16_t>::min();

    const std::string bytes = SetupFile::encode(record);

    // Row 0's value is the first value written, so -2 appears as all bits set except the lowest.
    EXPECT_EQ(bytes.substr(firstValueAt, 4), std::string("\xFE\xFF\xFF\xFF", 4));
    // Setpoint[15] is the last field in the file.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string("\x00\x80", 2));
}

TEST(SetupFileTest, EveryFieldSurvivesARoundTrip) {
    SetupRecord record = defaultSetupRecord();
    record.VersionTag = "VARNOX_R0.9.1";
    record.ParamAddress[3] = "";
    record.ParamAddress[4] = "B\xE9\xFF";  // 8-bit characters stay as they are
    // The extremes of each field's type, an empty address, and a negative channel count, all of
    // which must round-trip unchanged.
    record.ParamValue[0] = std::numeric_limits<std::int32_t>::min();
    record.ParamValue[77] = std::numeric_limits<std::int32_t>::max();
    record.ChannelCount = -1;
    record.ScaleFactor = 720;
    record.PlsOffset = -300;
    record.PlsProgram = 7;
    for (int c = 0; c < 8; ++c) record.Advance[c] = static_cast<std::int16_t>(c * 3 - 10);
    for (int s = 0; s < 16; ++s) record.Setpoint[s] = static_cast<std::int16_t>(s * 4000 - 32000);

    EXPECT_EQ(SetupFile::decode(SetupFile::encode(record)), record);
}

TEST(SetupFileTest, OlderFileWithFewerRowsKeepsWhatItHas) {
    // The decoder keeps the 40 rows as they are and does not pad them out.
    const auto decoded = SetupFile::decode(SetupFile::encode(withRows(40)));

    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, withRows(40));
}

TEST(SetupFileTest, RowsBeyondTheLastAreCheckedAndDropped) {
    // Two rows beyond the 78 expected; the default last setpoint is changed so that a misplaced
    // read after the longer lists would show.
    SetupRecord longer = withRows(80);
    longer.Setpoint[15] = 1234;

    const auto decoded = SetupFile::decode(SetupFile::encode(longer));

    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->ParamAddress.size(), 78u);
    EXPECT_EQ(decoded->ParamValue.size(), 78u);
    // Row 77 still holds its default address, so the kept rows are the first 78.
    EXPECT_EQ(decoded->ParamAddress[77], "B4011");
    EXPECT_EQ(decoded->Setpoint[15], 1234) << "the fields after the longer lists are misread";
}

TEST(SetupFileTest, BytesAfterTheSetpointsAreIgnored) {
    // What remained when an older program saved over a longer file.
    const auto decoded =
        SetupFile::decode(SetupFile::encode(defaultSetupRecord()) + std::string(300, '\x5A'));

    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, defaultSetupRecord());
}

TEST(SetupFileTest, EveryTruncatedFileIsRefused) {
    const std::string whole = SetupFile::encode(defaultSetupRecord());
    // Every length from 0 to 894 bytes, each cut short of the whole file.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        EXPECT_FALSE(SetupFile::decode(std::string_view(whole).substr(0, length)))
            << "a file cut at byte " << length << " was read";
    }
}

struct DamageCase {
    const char* name;
    std::function<void(std::string&)> damage;
};

class DamagedSetupFileTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedSetupFileTest, IsRefused) {
    std::string bytes = SetupFile::encode(defaultSetupRecord());
    GetParam().damage(bytes);
    EXPECT_FALSE(SetupFile::decode(bytes));
}

// Each case damages one field of a valid default file: the tag length, the first address length,
// or a descriptor's dimension count (offset 0), element count (offset 2) or lower bound (offset
// 6), or it grows the file past MaxBytes. Even 79 values, one more than the file holds, must be
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedSetupFileTest,
    ::testing::Values(
        DamageCase{"Empty", [](std::string& b) { b.clear(); }},
        DamageCase{"TagLongerThanFile", [](std::string& b) { put(b, 0, le16(0xFFFF)); }},
        DamageCase{"AddressLongerThanFile",
                   [](std::string& b) { put(b, firstAddressAt, le16(0xFFFF)); }},
        DamageCase{"AddressCountFourBillion",
                   [](std::string& b) { put(b, addressDescriptorAt + 2, le32(0xFFFFFFFF)); }},
        DamageCase{"AddressCountBeyondBytes",
                   [](std::string& b) { put(b, addressDescriptorAt + 2, le32(1000)); }},
        DamageCase{"ValueCountFourBillion",
                   [](std::string& b) { put(b, valueDescriptorAt + 2, le32(0xFFFFFFFF)); }},
        DamageCase{"OneValueTooMany",
                   [](std::string& b) { put(b, valueDescriptorAt + 2, le32(79)); }},
        DamageCase{"TwoDimensions", [](std::string& b) { put(b, addressDescriptorAt, le16(2)); }},
        DamageCase{"NoDimensions", [](std::string& b) { put(b, valueDescriptorAt, le16(0)); }},
        DamageCase{"AddressLowerBoundOne",
                   [](std::string& b) { put(b, addressDescriptorAt + 6, le32(1)); }},
        DamageCase{"ValueLowerBoundNegative",
                   [](std::string& b) { put(b, valueDescriptorAt + 6, le32(0xFFFFFFFF)); }},
        DamageCase{"HugeFile", [](std::string& b) { b.resize(SetupFile::MaxBytes + 1, '\0'); }}),
    [](const auto& info) { return info.param.name; });

// ---- files on disk ---------------------------------------------------------------------------

TEST(SetupFileTest, WrittenFileReadsBackAndReplacesALongerOne) {
    TempFolder folder;
    // A 5000-byte file, far longer than the record, so any leftover bytes after writing would
    // show.
    const auto file = folder.write("line3.sdt", std::string(5000, 'x'));
    SetupRecord record = defaultSetupRecord();
    record.ParamValue[54] = 90;
    std::string error;

    ASSERT_TRUE(SetupFile::write(file, record, error)) << error;

    EXPECT_EQ(readFile(file), SetupFile::encode(record)) << "old bytes left behind the record";
    EXPECT_EQ(SetupFile::read(file, error), record);
    // The temporary file is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(SetupFileTest, FailedWriteKeepsTheOldFileWhole) {
    TempFolder folder;
    // An older, shorter file whose bytes must survive the failed write untouched.
    const std::string old = SetupFile::encode(withRows(40));
    const auto file = folder.write("line3.sdt", old);
    std::string error;
    bool written = true;
    {
        // Room for less than the record, as on a full disk.
        FileSizeLimit limit(100);
        // The limit lasts only for this block, so the checks below can read and list files freely.
        written = SetupFile::write(file, defaultSetupRecord(), error);
    }

    EXPECT_FALSE(written);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readFile(file), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1)
        << "a temporary file was left behind";
}

TEST(SetupFileTest, WriteIntoMissingFolderFails) {
    TempFolder folder;
    std::string error;

    // Writing into a missing folder fails and must not create it.
    EXPECT_FALSE(SetupFile::write(folder.path() / "gone" / "a.sdt", defaultSetupRecord(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "gone"));
}

TEST(SetupFileTest, ReadRefusesWhatIsNotASetupFile) {
    TempFolder folder;
    const std::string valid = SetupFile::encode(defaultSetupRecord());
    // A valid record followed by MaxBytes zero bytes, so the file is too long even though it
    // begins with a good record.
    const auto huge = folder.write("huge.sdt", valid + std::string(SetupFile::MaxBytes, '\0'));
    // 600 bytes cuts the file partway through the addresses.
    const auto damaged = folder.write("cut.sdt", valid.substr(0, 600));
    std::filesystem::create_directory(folder.path() / "folder.sdt");
    // A FIFO without a writer would hold a blocking read for ever.
    ASSERT_EQ(::mkfifo((folder.path() / "fifo.sdt").c_str(), 0600), 0);

    // A missing path, a folder, a FIFO, a file too long and a truncated file must each fail and
    // give a reason.
    for (const auto& path : {folder.path() / "missing.sdt", folder.path() / "folder.sdt",
                             folder.path() / "fifo.sdt", huge, damaged}) {
        std::string error;
        EXPECT_FALSE(SetupFile::read(path, error)) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
}

}  // namespace
}  // namespace varnox::core
