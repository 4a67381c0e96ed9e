/*
 * Prints the working set-up record's report on demand. FilePrint lets the print dialog fill the
 * printer and the report options, then calls printOn inside the please-wait window while the
 * connection holds off the windows. printOn builds the report through content(), which adds the
 * change-journal entries made since the document was opened when that option is chosen. It sends
 * the report to a PDF file or to the printer and hands back a reason only on failure, which
 * FilePrint shows once the hold is over.
 */
#include "ReportCommands.h"

#include <QDateTime>
#include <QDir>
#include <QPrinter>

#include "core/Journal.h"
#include "frmWaitDisplay.h"
#include "report/ReportPdf.h"
#include "report/ReportPrinter.h"
#include "widgets/NumberText.h"

namespace varnox::shell {
namespace {

const char* const crlf = "\r\n";

}  // namespace

ReportCommands::ReportCommands(ShellContext& context, QWidget* mainWindow)
    : m_context(context),
      m_mainWindow(mainWindow),
      m_qtDialogs(mainWindow),
      m_dialogs(&m_qtDialogs) {}

// The dialog's choice holds for this job only; the system's default printer is left alone.
void ReportCommands::FilePrint() {
    QPrinter printer(QPrinter::HighResolution);
    // m_options is a member because content(), reached later through printOn, reads the options
    // this dialog has just set.
    if (!m_dialogs->choose(printer, m_options)) return;
    std::optional<std::string> failure;
    {
        // The report is one state of the record: no window's loop changes it meanwhile.
        const core::Connection::Hold hold = m_context.connection.hold(core::HoldOff::Windows);
        // failure is captured by reference and set inside the wait window; the hold ends at the
        // closing brace, so the message box below comes after it.
        frmWaitDisplay::showWhile(m_mainWindow, m_context.events,
                                  [&] { failure = printOn(printer); });
    }
    // Printing that failed without a word would look as if the report were on its way.
    if (failure) {
        m_context.prompter.ask({*failure, "VARNOX", link::Icon::Critical, link::Buttons::Ok});
    }
}

core::ReportContent ReportCommands::content() const {
    const ProgramState& state = m_context.state;
    core::ReportContent content =
        report::regionalReportContent(state.CurrentSetup(), state.gFileNameCaption);
    if (m_options.changeJournal) {
        // The opening time is rounded down to whole seconds before it is compared with the
        // journal, so an opening at 10:00:05.7 counts entries from 10:00:05.
        const auto opened = std::chrono::floor<std::chrono::seconds>(state.document().openedAt());
        const auto journal =
            core::readJournal(core::Journal::fileIn(m_context.places.dataFolder()));
        core::appendJournalPart(content, core::entriesSince(journal.entries, opened));
    }
    return content;
}

std::optional<std::string> ReportCommands::printOn(QPrinter& printer) const {
    const core::ReportContent content = this->content();
    const QString date = widgets::generalDate(QDateTime::currentDateTime());
    // A PDF output chosen in the dialog goes to writeReportPdf, not to the printer; a returned
    // reason means the file was not written.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        const QString path = printer.outputFileName();
        const auto reason = report::writeReportPdf(path, printer.pageLayout(), content, date);
        if (!reason) return std::nullopt;
        return "Cannot write the report file " + QDir::toNativeSeparators(path).toStdString() +
               "." + crlf + crlf + reason->toStdString();
    }
    // The report counts as printed only when PrintReport reports success and the printer is not
    // left in its Error state.
    if (report::PrintReport(printer, content, date) && printer.printerState() != QPrinter::Error) {
        return std::nullopt;
    }
    const std::string name = printer.printerName().toStdString();
    // An empty printer name leaves the bare "Cannot print the report."
    return "Cannot print the report" + (name.empty() ? "" : " on the printer " + name) + ".";
}

}  // namespace varnox::shell
