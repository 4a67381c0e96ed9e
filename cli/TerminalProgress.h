#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "core/Progress.h"

namespace varnox::cli {

// A long operation's progress as one line redrawn in place on a terminal:
// "[####------] 45/110 Uploading R6830 PLC Parameters, Please Standby...". When not shown
// (standard error is no terminal, or the wire is traced there) it writes nothing. The user
// asks to stop with Ctrl-C, which `stopAsked` reports.
class TerminalProgress final : public core::Progress {
public:
    TerminalProgress(std::ostream& out, bool shown, std::function<bool()> stopAsked);

    void setLabel(const std::string& label) override;
    void setMaximum(int maximum) override;
    void advance(int steps = 1) override;
    bool cancelRequested() const override;

    // Ends the bar's line, so that what is written next starts on a line of its own; the
    // next change draws the bar again below it.
    void endLine();

    // The bar's text for `value` of `maximum`, the value shown no higher than the maximum.
    static std::string barText(int value, int maximum, const std::string& label);

private:
    void draw();

    std::ostream& m_out;
    bool m_shown;
    std::function<bool()> m_stopAsked;
    std::string m_label;
    int m_maximum = 0;
    int m_value = 0;
    std::size_t m_drawnWidth = 0;  // of the bar on the current line; 0 when none is there
};

}  // namespace varnox::cli
