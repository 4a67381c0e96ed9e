// How long varnox-cli takes to start (loading its libraries, refusing an unknown command) and
// to run a short command without the board (the shift export of a set-up file), against a bare
// QCoreApplication program, and the report command, which alone loads Qt's GUI libraries. Runs
// are interleaved so that load on the machine falls on all alike. Prints the figures; not a
// test.
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "../tests/support/ChildProcess.h"
#include "core/SetupFile.h"

namespace {

using namespace varnox;
using Clock = std::chrono::steady_clock;

constexpr int runs = 40;
constexpr double targetRatio = 1.2;

struct Subject {
    const char* name;
    std::vector<std::string> argv;
    int status = 0;
    std::vector<double> times{};
};

// Milliseconds from start to exit; negative when it failed.
double runMs(const Subject& subject) {
    const auto start = Clock::now();
    const auto run = testing::runProgram(subject.argv);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (run.status != subject.status) {
        std::fprintf(stderr, "%s ended with %d: %s\n", subject.name, run.status, run.err.c_str());
        return -1;
    }
    return ms;
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main() {
    QTemporaryDir folder;
    const std::string setup = folder.filePath("line.sdt").toStdString();
    std::string error;
    if (!core::SetupFile::write(setup, core::defaultSetupRecord(), error)) {
        std::fprintf(stderr, "cannot write %s: %s\n", setup.c_str(), error.c_str());
        return 1;
    }
    const std::string cli = VARNOX_CLI;
    std::vector<Subject> subjects{
        {"bare QCoreApplication", {VARNOX_BARE_QT}},
        {"varnox-cli start", {cli, "no-such-command"}, 2},
        {"varnox-cli export", {cli, "export", setup, folder.filePath("shift.txt").toStdString()}},
        {"varnox-cli report",
         {cli, "report", setup, "--pdf", folder.filePath("r.pdf").toStdString()}},
    };
    for (int i = 0; i < runs; ++i) {
        for (auto& subject : subjects) {
            const double ms = runMs(subject);
            if (ms < 0) return 1;
            subject.times.push_back(ms);
        }
    }
    const double bare = median(subjects[0].times);
    for (const auto& subject : subjects) {
        std::printf("%-22s median of %d: %6.1f ms (%.1f-%.1f), %.2f x bare\n", subject.name, runs,
                    median(subject.times),
                    *std::min_element(subject.times.begin(), subject.times.end()),
                    *std::max_element(subject.times.begin(), subject.times.end()),
                    median(subject.times) / bare);
    }
    const double ratio = median(subjects[1].times) / bare;
    std::printf("varnox-cli start: %.2f x bare, target at most %.1f: %s\n", ratio, targetRatio,
                ratio <= targetRatio ? "met" : "MISSED");
    return 0;
}
