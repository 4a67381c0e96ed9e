#pragma once

#include <cstddef>
#include <string>

namespace varnox::core {

// What a program dump or upload is doing, as its progress window shows it.
struct ProgramTransferState {
    bool InProgramMode = false;  // a dump runs
    bool WritingIdent = false;   // the dump stamps the board with the program's identity
    bool InUploadMode = false;   // set by the caller before an upload; cleared when it ends
    bool ReadingIdent = false;   // the upload reads the board's program identity
    // The address of the record being sent or read, "2000H"; a blank before the first.
    std::string CurrentProgramAdd = " ";
};

// For callers that are not windows polling the state (the command line's progress bar).
class ProgramTransferObserver {
public:
    virtual ~ProgramTransferObserver() = default;
    // After each change of the state: a record or block begins, the identity is written or
    // read. `bytesDone` of `bytesTotal` bytes of the image have been moved.
    virtual void programProgress(const ProgramTransferState& state, std::size_t bytesDone,
                                 std::size_t bytesTotal) = 0;
    // Looked at before each block of an upload, which then stops and writes nothing. A dump
    // never asks: stopped in program mode it would leave the board half programmed.
    virtual bool stopRequested() { return false; }
};

}  // namespace varnox::core
