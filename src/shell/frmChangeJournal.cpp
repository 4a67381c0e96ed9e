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

constexpr int reloadDelayMs = 200;
const QStringList columnCaptions = {"Time", "Source", "Parameter", "Old", "New", "Result"};
constexpr QSize tableSize(900, 420);

QStringList fieldsOf(const core::JournalEntry& entry) {
    return {QString::fromStdString(entry.time),      QString::fromStdString(entry.source),
            QString::fromStdString(entry.parameter), QString::fromStdString(entry.oldValue),
            QString::fromStdString(entry.newValue),  QString::fromStdString(entry.result)};
}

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
    : QDialog(parent), m_file(std::move(journalFile)) {
    setObjectName("frmChangeJournal");
    setWindowTitle("Change Journal");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    buildControls();
    adjustSize();
    widgets::CenterForm(this);
    m_reloadSoon.setSingleShot(true);
    m_reloadSoon.setInterval(reloadDelayMs);
    connect(&m_reloadSoon, &QTimer::timeout, this, &frmChangeJournal::reload);
    const auto changed = [this] { m_reloadSoon.start(); };
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, changed);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, changed);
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
    reload();
}

void frmChangeJournal::reload() {
    const core::JournalRead read = core::readJournal(m_file);
    grdJournal->setRowCount(0);
    grdJournal->setRowCount(static_cast<int>(read.entries.size()));
    int row = 0;
    for (auto entry = read.entries.rbegin(); entry != read.entries.rend(); ++entry, ++row) {
        const QStringList fields = fieldsOf(*entry);
        for (int column = 0; column < fields.size(); ++column) {
            grdJournal->setItem(row, column, new QTableWidgetItem(fields[column]));
        }
    }
    grdJournal->resizeColumnsToContents();
    lblJournalStatus->setText(statusText(read));
    applyFilter();
    watchFile();
    emit reloaded();
}

void frmChangeJournal::applyFilter() {
    const QString filter = txtJournalFilter->text().trimmed();
    for (int row = 0; row < grdJournal->rowCount(); ++row) {
        bool shown = filter.isEmpty();
        for (int column = 0; !shown && column < grdJournal->columnCount(); ++column) {
            const QTableWidgetItem* item = grdJournal->item(row, column);
            shown = item && item->text().contains(filter, Qt::CaseInsensitive);
        }
        grdJournal->setRowHidden(row, !shown);
    }
}

// The file is watched once it exists; until then its folder tells when it is made. A
// watch is dropped when its file is replaced, so it is set again after each read.
void frmChangeJournal::watchFile() {
    const QString file = QString::fromStdString(m_file.string());
    const QString folder = QString::fromStdString(m_file.parent_path().string());
    if (!m_watcher.files().contains(file) && std::filesystem::exists(m_file)) {
        m_watcher.addPath(file);
    }
    if (!m_watcher.directories().contains(folder) &&
        std::filesystem::exists(m_file.parent_path())) {
        m_watcher.addPath(folder);
    }
}

}  // namespace varnox::shell
