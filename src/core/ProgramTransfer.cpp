/*
 * Connects the program file checks to the user and to the link. The two free functions run a check
 * and tell every fault it found through the prompter. ProgramTransfer keeps the chosen selection
 * in m_program and does each selection, dump and upload inside m_link.hold. The dump and upload
 * work on the shared m_state, which windows poll and the observer hears. After each run the member
 * flags take over what the dump or upload reported, for callers to query later.
 */
#include "ProgramTransfer.h"

#include "ProgramUpload.h"

namespace varnox::core {

ProgramSelection selectProgramForDownload(const std::filesystem::path& TVR_FileName,
                                          link::Prompter& prompter) {
    ProgramSetCheck check = checkProgramForDownload(TVR_FileName);
    tellProgramFileFaults(prompter, check.faults);
    return std::move(check.selection);
}

ProgramSelection selectProgramForUpload(const std::filesystem::path& TVR_FileName,
                                        link::Prompter& prompter) {
    ProgramSetCheck check = checkProgramForUpload(TVR_FileName);
    tellProgramFileFaults(prompter, check.faults);
    return std::move(check.selection);
}

ProgramTransfer::ProgramTransfer(link::RSComm& link, Connection& connection,
                                 link::Prompter& prompter, link::EventPump& events)
    : m_link(link), m_connection(connection), m_prompter(prompter), m_events(events) {}

void ProgramTransfer::DownloadFile(const std::filesystem::path& TVR_FileName) {
    // The selection only changes when hold runs the lambda; a refused hold keeps the earlier one.
    m_link.hold(
        [&](link::HeldLink&) { m_program = selectProgramForDownload(TVR_FileName, m_prompter); });
}

void ProgramTransfer::UploadFile(const std::filesystem::path& TVR_FileName) {
    m_link.hold(
        [&](link::HeldLink&) { m_program = selectProgramForUpload(TVR_FileName, m_prompter); });
}

bool ProgramTransfer::DumpProgram(DumpConfirmation confirmation) {
    bool dumped = false;
    m_dumpDeclined = false;
    m_link.hold([&](link::HeldLink& held) {
        ProgramDump dump(held, m_connection, m_prompter, m_events, m_state, m_observer);
        const std::string name = m_program.name();
        dumped = dump.run(m_program, confirmation);
        m_dumpDeclined = dump.declined();
        // A dump that never reached the board writes no log line.
        if (!dump.touchedBoard()) return;
        // One line for the whole dump: its records are no cells a reader would look up.
        m_link.noteWrite({{},
                          "program " + name,
                          {},
                          std::to_string(dump.recordsSent()) + " of " +
                              std::to_string(dump.recordsTotal()) + " records sent",
                          dumped ? "written" : "failed"});
    });
    return dumped;
}

bool ProgramTransfer::UploadProgram() {
    bool uploaded = false;
    const bool held = m_link.hold([&](link::HeldLink& held) {
        ProgramUpload upload(held, m_connection, m_prompter, m_events, m_state, m_observer);
        upload.setVerify(m_verifyUploads);
        uploaded = upload.run(m_program);
        // Copied inside the lambda, so after a refused hold these still describe the last upload
        // that ran.
        m_uploadStopped = upload.stopped();
        m_partlyReplaced = upload.partlyReplaced();
    });
    // A refused hold never enters ProgramUpload::run, whose scope exit would lower the caller's
    // InUploadMode, so it is lowered here instead.
    if (!held) m_state.InUploadMode = false;
    return uploaded;
}

}  // namespace varnox::core
