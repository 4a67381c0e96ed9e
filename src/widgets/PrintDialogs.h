#pragma once

class QPrinter;

namespace varnox::widgets {

// The print dialog goes through this, so tests can answer it. The user's choice of printer
// (or of a PDF file) and page set-up goes into `printer` for this one job; the system's
// default printer stays as it is.
class PrintDialogs {
public:
    virtual ~PrintDialogs() = default;
    // False when the user cancels or the dialog fails.
    virtual bool choose(QPrinter& printer) = 0;
};

}  // namespace varnox::widgets
