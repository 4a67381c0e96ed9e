#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ProgramDump.h"
#include "ProgramFiles.h"
#include "ProgramProgress.h"
#include "link/EventPump.h"
#include "link/Prompter.h"
#include "link/RSComm.h"

namespace varnox::core {

// Selects and checks the set for a dump, telling the user what is wrong with it.
ProgramSelection selectProgramForDownload(const std::filesystem::path& TVR_FileName,
                                          link::Prompter& prompter);
// Selects the set for an upload, telling the user a program file that cannot be read.
ProgramSelection selectProgramForUpload(const std::filesystem::path& TVR_FileName,
                                        link::Prompter& prompter);

// The program dump and upload on the link, and the program file set chosen for them: the
// selection lives from one DownloadFile or UploadFile to the next, as the program transfer
// window and the target board window take turns with it.
class ProgramTransfer {
public:
    // `connection` carries the mode a dump or upload leaves the program in.
    ProgramTransfer(link::RSComm& link, Connection& connection, link::Prompter& prompter,
                    link::EventPump& events);

    // DownloadFile selects and checks a program file set for a dump; UploadFile selects one
    // for an upload without checking it. Refused while a board operation runs: a dump in
    // progress keeps its selection.
    void DownloadFile(const std::filesystem::path& TVR_FileName);
    void UploadFile(const std::filesystem::path& TVR_FileName);
    bool ValidProgram() const { return m_program.valid; }
    const ProgramSelection& selectedProgram() const { return m_program; }

    // Asks the user (or shows the question answered beforehand), then dumps the selected
    // program; true when the board holds it and its identity. Runs to its end: once the board
    // is in program mode it cannot be stopped.
    bool DumpProgram(DumpConfirmation confirmation = DumpConfirmation::Ask);
    // The last dump ended at its question, answered other than Yes.
    bool dumpDeclined() const { return m_dumpDeclined; }
    // Reads the board's program into the selected file set; does nothing unless InUploadMode
    // was set. True when the files were written; a stop through the observer writes nothing.
    bool UploadProgram();
    // Whether UploadProgram reads every record twice (see ProgramUpload::setVerify).
    void setVerifyUploads(bool verify) { m_verifyUploads = verify; }
    bool verifyUploads() const { return m_verifyUploads; }
    bool uploadStopped() const { return m_uploadStopped; }
    // The files a failed upload did replace (its renames failed partway); empty when it failed
    // before it replaced any.
    const std::vector<std::filesystem::path>& partlyReplacedFiles() const {
        return m_partlyReplaced;
    }

    bool InProgramMode() const { return m_state.InProgramMode; }
    bool WritingIdent() const { return m_state.WritingIdent; }
    bool InUploadMode() const { return m_state.InUploadMode; }
    void setInUploadMode(bool UploadMode) { m_state.InUploadMode = UploadMode; }
    bool ReadingIdent() const { return m_state.ReadingIdent; }
    const std::string& CurrentProgramAdd() const { return m_state.CurrentProgramAdd; }
    // Hears each step of a dump or upload; not owned, nullptr detaches it.
    void setProgramObserver(ProgramTransferObserver* observer) { m_observer = observer; }

private:
    link::RSComm& m_link;
    Connection& m_connection;
    link::Prompter& m_prompter;
    link::EventPump& m_events;
    ProgramSelection m_program;
    ProgramTransferState m_state;
    ProgramTransferObserver* m_observer = nullptr;
    bool m_dumpDeclined = false;
    bool m_uploadStopped = false;
    bool m_verifyUploads = false;
    std::vector<std::filesystem::path> m_partlyReplaced;
};

}  // namespace varnox::core
