#pragma once

#include "core/SetupRecord.h"

namespace varnox::testing {

// A set-up record at its widest: every row large, the limit switch's fields at their
// largest or smallest.
inline core::SetupRecord fullSetupRecord() {
    core::SetupRecord record = core::defaultSetupRecord();
    for (int row = 0; row <= core::LastParam; ++row) record.ParamValue[row] = 2'000'000'000 + row;
    record.ChannelCount = record.ScaleFactor = record.PlsProgram = 32767;
    record.Advance.fill(-32768);
    record.Setpoint.fill(32767);
    return record;
}

}  // namespace varnox::testing
