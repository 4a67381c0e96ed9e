#include "QtPrintDialogs.h"

#include <QCheckBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

namespace varnox::widgets {

bool QtPrintDialogs::choose(QPrinter& printer, ReportOptions& options) {
    QPrintDialog dialog(&printer, m_parent);
    // The report's own options on a tab of the dialog.
    auto* report = new QWidget;
    report->setObjectName("tabReportOptions");
    report->setWindowTitle("Report");
    auto* journal = new QCheckBox("Add the &Change Journal since the set-up was opened", report);
    journal->setObjectName("chkPrintJournal");
    journal->setChecked(options.changeJournal);
    auto* layout = new QVBoxLayout(report);
    layout->addWidget(journal);
    layout->addStretch();
    dialog.setOptionTabs({report});
    // The report prints whole: no page ranges, no selection.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dialog.exec() != QDialog::Accepted) return false;
    options.changeJournal = journal->isChecked();
    return true;
}

}  // namespace varnox::widgets
