#pragma once

#include <QPointer>
#include <QWidget>

#include "PrintDialogs.h"

namespace varnox::widgets {

// The print dialog as QPrintDialog: the system's printers (through CUPS on Linux) and
// printing to a PDF file.
class QtPrintDialogs final : public PrintDialogs {
public:
    explicit QtPrintDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    bool choose(QPrinter& printer, ReportOptions& options) override;

private:
    QPointer<QWidget> m_parent;
};

}  // namespace varnox::widgets
