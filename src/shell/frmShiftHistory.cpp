/*
 * Shows the shift log as a table, newest first, with a bar chart of the rejects per pocket of the
 * selected rows. reload reads the whole log through core::readShiftLog, refills the table from the
 * reversed list, restores the selection, updates the status line and chart, and calls follow on
 * the file follower, whose changed signal calls reload again. m_shifts matches the table rows one
 * to one and is what chosenRows and chosenShifts index; the chart is built again from the chosen
 * shifts on every selection change.
 */
#include "frmShiftHistory.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "widgets/NumberText.h"
#include "widgets/WindowPlacement.h"

namespace varnox::shell {
namespace {

constexpr QSize tableSize(900, 200);
constexpr QSize chartSize(900, 320);
// The count columns: good, rejected and one per pocket; the time column is added on top of these
// in buildControls.
constexpr int countColumns = 2 + core::ShiftRecord::pockets;

// One caption per table column: the time column ("Transferred") followed by the count columns, so
// 1 + countColumns in all.
QStringList columnCaptions() {
    QStringList captions{"Transferred", "Good", "Rejected"};
    for (int pocket = 1; pocket <= core::ShiftRecord::pockets; ++pocket) {
        captions << QString("#%1").arg(pocket);
    }
    return captions;
}

QTableWidgetItem* countItem(std::int64_t count) {
    auto* item = new QTableWidgetItem(widgets::groupedNumber(count));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// A read error replaces the whole message; otherwise the count comes first and notes follow, e.g.
// "12 shifts logged. 3 older shifts left out."
QString statusText(const core::ShiftLogRead& read) {
    if (!read.error.empty()) {
        return "The shift log cannot be read: " + QString::fromStdString(read.error);
    }
    QString text = read.shifts.empty()
                       ? QString(
                             "No shifts logged yet: each Transfer Data of the Shift Data "
                             "window logs the shift it ends.")
                       : QString("%1 shifts logged.").arg(read.shifts.size());
    if (read.olderLeftOut > 0) text += QString(" %1 older shifts left out.").arg(read.olderLeftOut);
    if (read.damagedLines > 0) {
        text += QString(" %1 damaged line(s) skipped.").arg(read.damagedLines);
    }
    return text;
}

}  // namespace

frmShiftHistory::frmShiftHistory(std::filesystem::path logFile, QWidget* parent)
    : QDialog(parent), m_file(std::move(logFile)), m_follower(m_file) {
    setObjectName("frmShiftHistory");
    setWindowTitle("Shift History");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    buildControls();
    adjustSize();
    widgets::CenterForm(this);
    // Each change the follower reports reads the log again while the window stands.
    connect(&m_follower, &widgets::FileFollower::changed, this, &frmShiftHistory::reload);
}

void frmShiftHistory::buildControls() {
    // One time column plus the count columns; rows are added by fillTable.
    grdShifts = new QTableWidget(0, 1 + countColumns, this);
    grdShifts->setObjectName("grdShifts");
    grdShifts->setHorizontalHeaderLabels(columnCaptions());
    grdShifts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdShifts->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdShifts->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdShifts->verticalHeader()->hide();
    grdShifts->setFixedSize(tableSize);
    // Any change of the chosen rows draws the chart again.
    connect(grdShifts, &QTableWidget::itemSelectionChanged, this, &frmShiftHistory::showChart);

    m_chart = new QChart;
    m_chart->legend()->hide();
    m_chart->setAnimationOptions(QChart::NoAnimation);
    addChartAxes();
    chtShiftRejects = new QChartView(m_chart, this);
    chtShiftRejects->setObjectName("chtShiftRejects");
    chtShiftRejects->setRenderHint(QPainter::Antialiasing);
    chtShiftRejects->setFixedSize(chartSize);

    lblShiftsStatus = new QLabel(this);
    lblShiftsStatus->setObjectName("lblShiftsStatus");
    cmdClose = new QPushButton("&Close", this);
    cmdClose->setObjectName("cmdClose");
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);

    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(lblShiftsStatus, 1);
    bottomRow->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdShifts);
    layout->addWidget(chtShiftRejects);
    layout->addLayout(bottomRow);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmShiftHistory::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The log is read afresh every time the window is shown.
    reload();
}

// The log only grows, so a shift keeps its place counted from the oldest. Chosen shifts stay
// chosen; a view on the newest shift moves on to the shift just logged.
void frmShiftHistory::reload() {
    // Chosen rows are turned into places counted from the oldest before the reread: with 5 shifts,
    // row 1 is place 5-1-1 = 3; after a sixth shift is logged, place 3 becomes row 6-1-3 = 2, the
    // same shift.
    const std::vector<int> rows = chosenRows();
    // Nothing chosen, or only the top row, counts as following the newest shift.
    const bool followNewest = rows.empty() || rows == std::vector<int>{0};
    std::vector<std::size_t> fromOldest;
    for (const int row : rows) fromOldest.push_back(m_shifts.size() - 1 - std::size_t(row));

    const core::ShiftLogRead read = core::readShiftLog(m_file);
    {
        // Signals are held while the table is refilled and rows chosen again, so the chart is
        // drawn once, below, rather than at every step.
        const QSignalBlocker quiet(grdShifts);
        fillTable({read.shifts.rbegin(), read.shifts.rend()});
        const auto choose = [this](std::size_t row) {
            grdShifts->selectionModel()->select(
                grdShifts->model()->index(static_cast<int>(row), 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        };
        // When following, the top row is chosen, which after a new log entry is the shift just
        // logged.
        if (followNewest && !m_shifts.empty()) choose(0);
        for (const std::size_t place : followNewest ? std::vector<std::size_t>{} : fromOldest) {
            // A place past the end of the log as now read is skipped.
            if (place < m_shifts.size()) choose(m_shifts.size() - 1 - place);
        }
    }
    lblShiftsStatus->setText(statusText(read));
    showChart();
    m_follower.follow();
    emit reloaded();
}

void frmShiftHistory::fillTable(const std::vector<core::ShiftRecord>& newestFirst) {
    m_shifts = newestFirst;
    grdShifts->clearSelection();
    // Shrinking to zero first drops every old item before the new rows are made.
    grdShifts->setRowCount(0);
    grdShifts->setRowCount(static_cast<int>(m_shifts.size()));
    for (int row = 0; row < grdShifts->rowCount(); ++row) {
        const core::ShiftRecord& shift = m_shifts[row];
        grdShifts->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(shift.time)));
        grdShifts->setItem(row, 1, countItem(shift.goodCans));
        grdShifts->setItem(row, 2, countItem(shift.rejectedCans));
        for (int pocket = 0; pocket < core::ShiftRecord::pockets; ++pocket) {
            grdShifts->setItem(row, 3 + pocket, countItem(shift.pocketRejects[pocket]));
        }
    }
    grdShifts->resizeColumnsToContents();
}

std::vector<int> frmShiftHistory::chosenRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : grdShifts->selectionModel()->selectedRows()) {
        // Only rows that have a shift in m_shifts behind them count.
        if (index.row() < static_cast<int>(m_shifts.size())) rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<core::ShiftRecord> frmShiftHistory::chosenShifts() const {
    std::vector<core::ShiftRecord> chosen;
    // Rows come top first from chosenRows, so the shifts come newest first.
    for (const int row : chosenRows()) chosen.push_back(m_shifts[std::size_t(row)]);
    return chosen;
}

void frmShiftHistory::addChartAxes() {
    m_pocketAxis = new QBarCategoryAxis;
    QStringList pockets;
    for (int pocket = 0; pocket < core::ShiftRecord::pockets; ++pocket) {
        pockets << QString("#%1").arg(pocket + 1);
    }
    m_pocketAxis->append(pockets);
    m_pocketAxis->setTitleText("Pocket");
    m_chart->addAxis(m_pocketAxis, Qt::AlignBottom);
    m_countAxis = new QValueAxis;
    m_countAxis->setLabelFormat("%i");
    m_countAxis->setTitleText("Rejects");
    m_chart->addAxis(m_countAxis, Qt::AlignLeft);
}

void frmShiftHistory::showChart() {
    const auto chosen = chosenShifts();
    m_chart->removeAllSeries();
    // With nothing chosen the axes are hidden and only the prompt in the title shows.
    m_pocketAxis->setVisible(!chosen.empty());
    m_countAxis->setVisible(!chosen.empty());
    if (chosen.empty()) {
        m_chart->setTitle("Rejects per pocket: choose a shift in the table");
        return;
    }
    m_chart->setTitle(chosen.size() == 1
                          ? "Rejects per pocket, shift ended " +
                                QString::fromStdString(chosen.front().time)
                          : QString("Rejects per pocket, %1 shifts added up").arg(chosen.size()));
    // core::pocketTotals adds up each pocket's rejects over the chosen shifts, one total per
    // pocket.
    const auto totals = core::pocketTotals(chosen);
    auto* rejects = new QBarSet("Rejects");
    for (int pocket = 0; pocket < core::ShiftRecord::pockets; ++pocket) {
        *rejects << static_cast<qreal>(totals[pocket]);
    }
    auto* series = new QBarSeries;
    series->append(rejects);
    series->setLabelsVisible(true);
    m_chart->addSeries(series);
    series->attachAxis(m_pocketAxis);
    // The top of the count axis is the largest pocket total, at least 1 so that all-zero totals
    // still give a scale: a largest total of 37 gives 0 to 37 before applyNiceNumbers rounds the
    // ends out.
    const auto most = *std::max_element(totals.begin(), totals.end());
    m_countAxis->setRange(0, std::max<qreal>(1, static_cast<qreal>(most)));
    m_countAxis->applyNiceNumbers();
    // The series is tied to the count axis only after its range is set.
    series->attachAxis(m_countAxis);
}

}  // namespace varnox::shell
