#pragma once

#include <string>

namespace varnox::core {

// How a long operation (a transfer, a dump, an export) reports its progress and hears that
// the user wants it stopped. A window shows a bar and a Cancel button; the command line a
// bar on standard error and Ctrl-C.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void setLabel(const std::string& label) = 0;
    // The bar runs from 0 to `maximum`; setting it starts the bar again at 0.
    virtual void setMaximum(int maximum) = 0;
    virtual void advance(int steps = 1) = 0;
    // Looked at between two steps; an operation that may stop safely there does.
    virtual bool cancelRequested() const = 0;
};

// For callers that show nothing and never cancel.
class NoProgress final : public Progress {
public:
    void setLabel(const std::string&) override {}
    void setMaximum(int) override {}
    void advance(int) override {}
    bool cancelRequested() const override { return false; }
};

}  // namespace varnox::core
