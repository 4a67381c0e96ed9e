/*
 * Checks the default setup record and the rule for when a record counts as changed. The record
 * keeps 78 parallel address and value rows. Three runs of W addresses step by two and one run of B
 * addresses steps by one, and the remaining rows have fixed addresses and defaults. It also
 * carries limit-switch fields and a version tag. setupChanged compares a current record with a
 * saved one: values, limit-switch fields and the tag count, addresses do not, and the tag is
 * judged against this build's tag.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/SetupRecord.h"

namespace varnox::core {
namespace {

TEST(SetupRecordTest, VersionTagNamesThisBuild) {
    // Both the free function and the default record are checked, so the record's tag cannot drift
    // from the build's tag.
    EXPECT_EQ(ProgramVersionTag(), "VARNOX_R1.2.4");
    EXPECT_EQ(defaultSetupRecord().VersionTag, "VARNOX_R1.2.4");
}

TEST(SetupRecordTest, RegularAddressRunsStepByTwo) {
    const SetupRecord record = defaultSetupRecord();
    // Both vectors must hold 78 rows before any indexing, since rows up to 77 are read by index
    // below.
    ASSERT_EQ(record.ParamAddress.size(), 78u);
    ASSERT_EQ(record.ParamValue.size(), 78u);
    struct Run {
        int firstRow, lastRow;
        char letter;
        int firstNumber, step;
    };
    // Each run gives its first and last row, letter, start number and step; for example the second
    // run at row 20 gives 1108 + 2 × (20 − 14) = 1120, so "W1120". Rows 12–13, 26–27 and 40–66 lie
    // between the runs and are checked in the next test.
    for (const Run run : {Run{0, 11, 'W', 1020, 2}, Run{14, 25, 'W', 1108, 2},
                          Run{28, 39, 'W', 1208, 2}, Run{67, 74, 'B', 80, 1}}) {
        for (int row = run.firstRow; row <= run.lastRow; ++row) {
            const int number = run.firstNumber + run.step * (row - run.firstRow);
            EXPECT_EQ(record.ParamAddress[row], run.letter + std::to_string(number))
                << "row " << row;
        }
    }
    // Each run's last row is restated as a plain value: 1108 + 2 × 11 = 1130, 1208 + 2 × 11 = 1230
    // and 80 + 7 = 87.
    EXPECT_EQ(record.ParamAddress[25], "W1130");
    EXPECT_EQ(record.ParamAddress[39], "W1230");
    EXPECT_EQ(record.ParamAddress[74], "B87");
}

TEST(SetupRecordTest, FixedRowsCarryTheirAddressAndDefault) {
    struct Row {
        int row;
        const char* address;
        std::int32_t value;
    };
    const Row rows[] = {
        {12, "D1100", 0}, {13, "D1104", 0},   {26, "D1200", 0}, {27, "D1204", 0},  {40, "W1000", 0},
        {41, "B1002", 0}, {42, "B1003", 0},   {43, "B1005", 0}, {44, "B1004", 0},  {45, "B36.0", 0},
        {46, "B56", 0},   {47, "B57", 0},     {48, "B69", 30},  {49, "B70", 2},    {50, "B36.1", 0},
        {51, "B72", 0},   {52, "B73", 120},   {53, "B74", 5},   {54, "B58", 75},   {55, "B53", 234},
        {56, "B54", 7},   {57, "B55", 0},     {58, "B59", 0},   {59, "B62", 0},    {60, "B63", 0},
        {61, "B64", 0},   {62, "B65", 0},     {63, "B67", 0},   {64, "B68", 0},    {65, "B66", 0},
        {66, "B71", 0},   {75, "B4001.0", 0}, {76, "B4050", 1}, {77, "B4011", 10},
    };
    const SetupRecord record = defaultSetupRecord();
    int nonZero = 0;
    for (const Row& r : rows) {
        // Each listed row is checked for both its address and its default value.
        EXPECT_EQ(record.ParamAddress[r.row], r.address) << "row " << r.row;
        EXPECT_EQ(record.ParamValue[r.row], r.value) << "row " << r.row;
    }
    // The count runs over all 78 rows, so a stray non-zero default in a run row, which the table
    // does not cover, also fails the test.
    for (const std::int32_t value : record.ParamValue) nonZero += value != 0;
    EXPECT_EQ(nonZero, 9) << "only rows 48, 49, 52-56, 76 and 77 have non-zero defaults";
}

TEST(SetupRecordTest, LimitSwitchDefaults) {
    const SetupRecord record = defaultSetupRecord();
    EXPECT_EQ(record.ChannelCount, 8);
    EXPECT_EQ(record.ScaleFactor, 360);
    EXPECT_EQ(record.PlsOffset, 0);
    EXPECT_EQ(record.PlsProgram, 0);
    // Setpoint holds the eight ON values first and the eight OFF values after them, so channel 1's
    // pair sits at indexes 1 and 9.
    EXPECT_EQ(record.Advance, (std::array<std::int16_t, 8>{}));
    // Channel 0 ON/OFF 15/15, channel 1 345/165, the rest 0.
    EXPECT_EQ(record.Setpoint,
              (std::array<std::int16_t, 16>{15, 345, 0, 0, 0, 0, 0, 0, 15, 165, 0, 0, 0, 0, 0, 0}));
}

// A single edit to a fresh default record, the name used as the instantiated test's suffix, and
// whether setupChanged should report it.
struct ChangeCase {
    const char* name;
    std::function<void(SetupRecord&)> change;
    bool counts;
};

class SetupChangedTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(SetupChangedTest, ValuesLimitSwitchAndTagCountAddressesDoNot) {
    // current starts as a copy of saved, so the case's edit is the only difference between them.
    const SetupRecord saved = defaultSetupRecord();
    SetupRecord current = saved;
    GetParam().change(current);
    EXPECT_EQ(setupChanged(current, saved), GetParam().counts);
}

// Address is the only case expected not to count. The last lambda gives each instantiation its
// readable name.
INSTANTIATE_TEST_SUITE_P(
    Fields, SetupChangedTest,
    ::testing::Values(
        ChangeCase{"Nothing", [](SetupRecord&) {}, false},
        ChangeCase{"FirstValue", [](SetupRecord& r) { r.ParamValue[0] = 1; }, true},
        ChangeCase{"LastValue", [](SetupRecord& r) { r.ParamValue[77] = 11; }, true},
        ChangeCase{"ThresholdValue", [](SetupRecord& r) { r.ParamValue[54] = 90; }, true},
        ChangeCase{"OnSetpoint", [](SetupRecord& r) { r.Setpoint[0] = 16; }, true},
        ChangeCase{"LastOffSetpoint", [](SetupRecord& r) { r.Setpoint[15] = -1; }, true},
        ChangeCase{"OtherVersionTag", [](SetupRecord& r) { r.VersionTag = "VARNOX_R1.2.3"; }, true},
        ChangeCase{"Address", [](SetupRecord& r) { r.ParamAddress[54] = "B99"; }, false},
        ChangeCase{"ChannelCount", [](SetupRecord& r) { r.ChannelCount = 4; }, true},
        ChangeCase{"ScaleFactor", [](SetupRecord& r) { r.ScaleFactor = 720; }, true},
        ChangeCase{"PlsOffset", [](SetupRecord& r) { r.PlsOffset = 12; }, true},
        ChangeCase{"PlsProgram", [](SetupRecord& r) { r.PlsProgram = 3; }, true},
        ChangeCase{"Advance", [](SetupRecord& r) { r.Advance[7] = 5; }, true}),
    [](const auto& info) { return info.param.name; });

TEST(SetupRecordTest, TagIsComparedWithThisBuildNotWithTheSavedCopy) {
    // A file of another version, just opened: both copies carry its tag, yet it counts as
    // changed until saved with this build's tag.
    SetupRecord saved = defaultSetupRecord();
    // Compared with itself, a record carrying another tag still counts as changed, because its tag
    // is checked against this build's tag rather than against the saved copy.
    saved.VersionTag = "VARNOX_R1.1.0";
    EXPECT_TRUE(setupChanged(saved, saved));

    SetupRecord current = defaultSetupRecord();
    // The reverse case: a current record with this build's tag is unchanged even though the saved
    // copy's tag differs.
    EXPECT_FALSE(setupChanged(current, saved));
}

}  // namespace
}  // namespace varnox::core
