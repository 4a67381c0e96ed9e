#pragma once

#include <iosfwd>

#include "link/Prompter.h"

namespace varnox::core {

// Shows the link's boxes on standard error as "TITLE: text". At a terminal the user answers
// them; otherwise Retry/Cancel and Yes/No/Cancel boxes are answered Cancel (No where there
// is no Cancel) and OK boxes OK, so a script never hangs on a box.
class ConsolePrompter final : public link::Prompter {
public:
    ConsolePrompter(std::ostream& out, std::istream& in, bool interactive);
    link::Answer ask(const link::Message& message) override;

private:
    link::Answer unattendedAnswer(link::Buttons buttons) const;
    link::Answer askUser(link::Buttons buttons);

    std::ostream& m_out;
    std::istream& m_in;
    bool m_interactive;
};

}  // namespace varnox::core
