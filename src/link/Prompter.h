#pragma once

#include <string>

namespace varnox::link {

enum class Icon { Information, Question, Warning, Critical };
enum class Buttons { Ok, YesNo, YesNoCancel, RetryCancel };
enum class Answer { Ok, Cancel, Yes, No, Retry };

// One message box. Lines in `text` are separated by CR or CR LF exactly as the program
// composes them; the adapter shows them as line breaks.
struct Message {
    std::string text;
    std::string title;
    Icon icon = Icon::Information;
    Buttons buttons = Buttons::Ok;

    bool operator==(const Message&) const = default;
};

// Every box the link shows goes through this, so tests can read and answer each one.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual Answer ask(const Message& message) = 0;
};

}  // namespace varnox::link
