#pragma once

class QPrinter;

namespace varnox::widgets {

// The parts of the report the user may add in the print dialog; ticked as given.
struct ReportOptions {
    // The change journal's entries since the set-up was opened.
    bool changeJournal = false;
};

// The print dialog goes through this, so tests can answer it. The user's choice of printer
// (or of a PDF file) and page set-up goes into `printer` for this one job; the system's
// default printer stays as it is.
class PrintDialogs {
public:
    virtual ~PrintDialogs() = default;
    // `options` go in ticked as they were last time and come out as the user left them.
    // False when the user cancels or the dialog fails.
    virtual bool choose(QPrinter& printer, ReportOptions& options) = 0;
};

}  // namespace varnox::widgets
