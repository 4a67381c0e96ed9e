#pragma once

#include <QPrinter>
#include <deque>
#include <filesystem>
#include <functional>

#include "report/ReportPdf.h"
#include "widgets/PrintDialogs.h"

namespace varnox::testing {

// Answers the print dialog from a script: print to a PDF file, cancel, or a responder of
// the test's own. A dialog nobody scripted is cancelled and counted in unexpected().
class ScriptedPrintDialogs final : public widgets::PrintDialogs {
public:
    using Responder = std::function<bool(QPrinter&)>;

    // "Print to File (PDF)" with the page set up as `layout`.
    void choosePdf(const std::filesystem::path& file, const QPageLayout& layout) {
        respond([file, layout](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(file.string()));
            printer.setPageLayout(layout);
            return true;
        });
    }
    void cancel() {
        respond([](QPrinter&) { return false; });
    }
    void respond(Responder responder) { m_script.push_back(std::move(responder)); }
    // The report options the user leaves ticked in the dialogs that follow.
    void tickChangeJournal(bool ticked) { m_changeJournal = ticked; }

    bool choose(QPrinter& printer, widgets::ReportOptions& options) override {
        ++m_asked;
        options.changeJournal = m_changeJournal;
        if (m_script.empty()) {
            ++m_unexpected;
            return false;
        }
        Responder next = std::move(m_script.front());
        m_script.pop_front();
        return next(printer);
    }

    int asked() const { return m_asked; }
    int unexpected() const { return m_unexpected; }
    bool scriptDone() const { return m_script.empty(); }

private:
    std::deque<Responder> m_script;
    int m_asked = 0;
    int m_unexpected = 0;
    bool m_changeJournal = false;
};

}  // namespace varnox::testing
