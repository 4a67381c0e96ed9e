// What journalling costs a write to the board: the time to append one line to the change
// journal (open, one write, close), against the time the write itself takes on the wire.
// Prints the figures; not a test.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "../tests/support/TempFolder.h"
#include "core/Journal.h"

namespace {

using namespace varnox;
using Clock = std::chrono::steady_clock;

constexpr int linesPerRun = 2000;
constexpr int runs = 7;
// A word cell written at 9600 baud: the mode select aside, two bytes of address and one of
// data per byte of the cell, each echoed, ten bits a byte.
constexpr double wordWriteMs = 2 * 3 * 2 * 10 * 1000.0 / 9600;

double microsecondsPerLine(const std::filesystem::path& folder, int run) {
    core::Journal journal(core::Journal::fileIn(folder / std::to_string(run)));
    const link::BoardWrite write{"PMT", "W1108", "75", "80", "written"};
    const auto start = Clock::now();
    for (int i = 0; i < linesPerRun; ++i) journal.boardWritten(write);
    const std::chrono::duration<double, std::micro> spent = Clock::now() - start;
    return spent.count() / linesPerRun;
}

}  // namespace

int main() {
    const testing::TempFolder folder;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) times.push_back(microsecondsPerLine(folder.path(), run));
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("journal line: median %.1f us (%.1f-%.1f) over %d runs of %d lines\n", median,
                times.front(), times.back(), runs, linesPerRun);
    std::printf("word write on the wire at 9600 baud: %.2f ms; the journal adds %.2f %%\n",
                wordWriteMs, 100 * median / (wordWriteMs * 1000));
    return 0;
}
