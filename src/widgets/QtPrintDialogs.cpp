#include "QtPrintDialogs.h"

#include <QPrintDialog>
#include <QPrinter>

namespace varnox::widgets {

bool QtPrintDialogs::choose(QPrinter& printer) {
    QPrintDialog dialog(&printer, m_parent);
    // The report prints whole: no page ranges, no selection.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace varnox::widgets
