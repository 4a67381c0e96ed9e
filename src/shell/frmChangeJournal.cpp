/*
 * Shows the change journal file in a read-only table, with the newest entry at the top, a status
 * line and a text filter. Each reload reads the whole file, rebuilds every row, applies the filter
 * again, calls follow on the file follower again and emits reloaded. A reload runs each time the
 * dialog is shown and each time the follower signals a change. Filtering only hides and shows
 * rows, so it never reads the file again.
 */
#include "frmChangeJournal.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/JournalFile.h"
#include "widgets/WindowPlacement.h"

namespace varnox::shell {
namespace {

// The captions' order must match fieldsOf, which fills the columns by position.
const QStringList columnCaptions = {"Time", "Source", "Parameter", "Old", "New", "Result"};
constexpr QSize tableSize(900, 420);

QStringList fieldsOf(const core::JournalEntry& entry) {
    return {QString::fromStdString(entry.time),      QString::fromStdString(entry.source),
            QString::fromStdString(entry.parameter), QString::fromStdString(entry.oldValue),
            QString::fromStdString(entry.newValue),  QString::fromStdString(entry.result)};
}

// A read error replaces the whole status. Otherwise the status is the entry count, for example "3
// writes journalled. 1 damaged line(s) skipped." when damagedLines is 1.
QString statusText(const core::JournalRead& read) {
    if (!read.error.empty()) {
        return "The change journal cannot be read: " + QString::fromStdString(read.error);
    }
    QString text = read.entries.empty() ? QString("No writes to the board journalled yet.")
                                        : QString("%1 writes journalled.").arg(read.entries.size());
    if (read.damagedLines > 0) {
        text += QString(" %1 damaged line(s) skipped.").arg(read.damagedLines);
    }
    return text;
}

}  // namespace

frmChangeJournal::frmChangeJournal(std::filesystem::path journalFile, QWidget* parent)
    : QDialog(parent), m_file(std::move(journalFile)), m_follower(m_file) {
    setObjectName("frmChangeJournal");
    setWindowTitle("Change Journal");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    buildControls();
    adjustSize();
    widgets::CenterForm(this);
    // This is connected after buildControls, because reload writes to the table and label that
    // buildControls creates.
    connect(&m_follower, &widgets::FileFollower::changed, this, &frmChangeJournal::reload);
}

void frmChangeJournal::buildControls() {
    auto* filterLabel = new QLabel("&Filter:", this);
    filterLabel->setObjectName("lblJournalFilter");
    txtJournalFilter = new QLineEdit(this);
    txtJournalFilter->setObjectName("txtJournalFilter");
    txtJournalFilter->setClearButtonEnabled(true);
    filterLabel->setBuddy(txtJournalFilter);
    connect(txtJournalFilter, &QLineEdit::textChanged, this, &frmChangeJournal::applyFilter);

    grdJournal = new QTableWidget(0, static_cast<int>(columnCaptions.size()), this);
    grdJournal->setObjectName("grdJournal");
    grdJournal->setHorizontalHeaderLabels(columnCaptions);
    grdJournal->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdJournal->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdJournal->verticalHeader()->hide();
    grdJournal->horizontalHeader()->setStretchLastSection(true);
    // The table is fixed at 900 by 420, and the layout's SetFixedSize fits the dialog around it,
    // so the window cannot be resized.
    grdJournal->setFixedSize(tableSize);

    lblJournalStatus = new QLabel(this);
    lblJournalStatus->setObjectName("lblJournalStatus");
    cmdClose = new QPushButton("&Close", this);
    cmdClose->setObjectName("cmdClose");
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(txtJournalFilter, 1);
    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(lblJournalStatus, 1);
    bottomRow->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filterRow);
    layout->addWidget(grdJournal);
    layout->addLayout(bottomRow);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmChangeJournal::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Every showing reads the file again, so a dialog opened again later shows the file as it is
    // now.
    reload();
}

void frmChangeJournal::reload() {
    const core::JournalRead read = core::readJournal(m_file);
    // Setting the count to zero first drops every old item before the new row count is set.
    grdJournal->setRowCount(0);
    grdJournal->setRowCount(static_cast<int>(read.entries.size()));
    int row = 0;
    // Entries are walked from back to front, so the last one in the file lands in row 0. With
    // three entries, the third goes to row 0 and the first to row 2.
    for (auto entry = read.entries.rbegin(); entry != read.entries.rend(); ++entry, ++row) {
        const QStringList fields = fieldsOf(*entry);
        for (int column = 0; column < fields.size(); ++column) {
            grdJournal->setItem(row, column, new QTableWidgetItem(fields[column]));
        }
    }
    grdJournal->resizeColumnsToContents();
    lblJournalStatus->setText(statusText(read));
    // New rows start out visible, so the current filter text is applied to them again.
    applyFilter();
    m_follower.follow();
    emit reloaded();
}

void frmChangeJournal::applyFilter() {
    const QString filter = txtJournalFilter->text().trimmed();
    for (int row = 0; row < grdJournal->rowCount(); ++row) {
        // An empty or all-space filter shows every row. Otherwise a row stays visible once any
        // column contains the text, ignoring case, and the column loop stops at the first match.
        bool shown = filter.isEmpty();
        for (int column = 0; !shown && column < grdJournal->columnCount(); ++column) {
            const QTableWidgetItem* item = grdJournal->item(row, column);
            shown = item && item->text().contains(filter, Qt::CaseInsensitive);
        }
        grdJournal->setRowHidden(row, !shown);
    }
}

}  // namespace varnox::shell
