/*
 * Compares one parameter group between the board and the working set-up, fills a table with one
 * row per value, and lets the user choose a per-row action for Apply to carry out. The dialog is
 * also the core::Progress the comparison reports to: the status label and progress bar follow
 * setLabel, setMaximum and advance, and cancelRequested returns the flag that Cancel and Close
 * set. setRunning switches the controls between reading and idle. Apply copies the chosen actions
 * into m_comparison, applies them under a hold, reports any problems, and then compares again.
 */
#include "frmCompare.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "widgets/ControlNames.h"
#include "widgets/WindowPlacement.h"

namespace varnox::shell {
namespace {

// The lines of the problem box are joined with CR LF.
const char* const crlf = "\r\n";

QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment = Qt::AlignLeft) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

QTableWidgetItem* number(std::int64_t value) {
    return cell(QString::number(value), Qt::AlignRight);
}

}  // namespace

frmCompare::frmCompare(ShellContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
    setObjectName("frmCompare");
    setWindowTitle("Compare with Board");
    setModal(true);
    // The dialog deletes itself when it closes, so no caller may use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    // The dialog starts idle: the progress bar and Cancel are hidden, and Apply stays disabled
    // until a comparison with rows exists.
    setRunning(false);
    resize(860, 560);
    widgets::CenterForm(this);
}

void frmCompare::buildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buildGroupRow());
    layout->addWidget(buildTable(), 1);
    lblStatus = new QLabel("Choose a group and press Compare.");
    lblStatus->setObjectName("lblStatus");
    layout->addWidget(lblStatus);
    layout->addLayout(buildProgressRow());
    layout->addLayout(buildButtonRow());
}

QLayout* frmCompare::buildGroupRow() {
    cboGroup = new QComboBox;
    cboGroup->setObjectName("cboGroup");
    // In the order of core::ComparedGroup.
    cboGroup->addItems({"PROG", "CAL", "Limit Switch"});
    auto* caption = new QLabel("&Group:");
    caption->setBuddy(cboGroup);
    cmdCompare = new QPushButton("Compare");
    cmdCompare->setObjectName("cmdCompare");
    connect(cmdCompare, &QPushButton::clicked, this, &frmCompare::Compare);
    auto* row = new QHBoxLayout;
    row->addWidget(caption);
    row->addWidget(cboGroup);
    row->addWidget(cmdCompare);
    row->addStretch();
    return row;
}

QWidget* frmCompare::buildTable() {
    tblCompare = new QTableWidget(0, ColumnCount);
    tblCompare->setObjectName("tblCompare");
    tblCompare->setHorizontalHeaderLabels(
        {"Parameter", "Board", "Set-up", "Default", "Status", "Action"});
    tblCompare->verticalHeader()->hide();
    // Only the parameter column stretches to take the spare width.
    tblCompare->horizontalHeader()->setSectionResizeMode(ParameterColumn, QHeaderView::Stretch);
    tblCompare->setSelectionMode(QAbstractItemView::NoSelection);
    return tblCompare;
}

QLayout* frmCompare::buildProgressRow() {
    prgCompare = new QProgressBar;
    prgCompare->setObjectName("prgCompare");
    prgCompare->setMinimum(0);
    cmdCancel = new QPushButton("&Cancel");
    cmdCancel->setObjectName("cmdCancel");
    // Cancel only sets a flag. The comparison reads it through cancelRequested.
    connect(cmdCancel, &QPushButton::clicked, this, [this] { m_cancelRequested = true; });
    auto* row = new QHBoxLayout;
    row->addWidget(prgCompare, 1);
    row->addWidget(cmdCancel);
    return row;
}

QLayout* frmCompare::buildButtonRow() {
    chkDifferencesOnly = new QCheckBox("Show differences only");
    chkDifferencesOnly->setObjectName("chkDifferencesOnly");
    // The box starts checked, so the first table shown hides the equal rows.
    chkDifferencesOnly->setChecked(true);
    connect(chkDifferencesOnly, &QCheckBox::toggled, this, &frmCompare::showDifferencesOnly);
    cmdApply = new QPushButton("Apply");
    cmdApply->setObjectName("cmdApply");
    connect(cmdApply, &QPushButton::clicked, this, &frmCompare::Apply);
    cmdClose = new QPushButton("Close");
    cmdClose->setObjectName("cmdClose");
    // Close goes through reject, which only asks for a cancel while a reading runs.
    connect(cmdClose, &QPushButton::clicked, this, &frmCompare::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(chkDifferencesOnly);
    row->addStretch();
    row->addWidget(cmdApply);
    row->addWidget(cmdClose);
    return row;
}

// ---- progress --------------------------------------------------------------------------------

void frmCompare::setLabel(const std::string& label) {
    lblStatus->setText(QString::fromStdString(label));
}

void frmCompare::setMaximum(int maximum) {
    prgCompare->setMaximum(maximum);
    prgCompare->setValue(0);
}

void frmCompare::advance(int steps) {
    // The value is capped at the maximum: at 48 of 50, advance(5) leaves the bar at 50.
    prgCompare->setValue(std::min(prgCompare->value() + steps, prgCompare->maximum()));
}

// While the board is read only Cancel works; the window closes only when the reading has
// ended.
void frmCompare::setRunning(bool running) {
    m_running = running;
    // Starting a run clears any earlier Cancel, so a press left over from the last run does not
    // stop this one.
    if (running) m_cancelRequested = false;
    prgCompare->setVisible(running);
    cmdCancel->setVisible(running);
    cboGroup->setEnabled(!running);
    cmdCompare->setEnabled(!running);
    // Apply needs a finished comparison that has at least one row, so a comparison that returned
    // no rows leaves it disabled.
    cmdApply->setEnabled(!running && m_compared && !m_comparison.rows.empty());
    cmdClose->setEnabled(!running);
    tblCompare->setEnabled(!running);
}

void frmCompare::reject() {
    // During a reading, Esc or Close asks for a cancel instead, so this self-deleting dialog stays
    // open until the reading ends.
    if (m_running) {
        m_cancelRequested = true;
        return;
    }
    QDialog::reject();
}

// ---- compare and apply -----------------------------------------------------------------------

void frmCompare::Compare() {
    if (m_running) return;
    // When offline nothing is read, and the earlier table and m_comparison are left as they were.
    if (!m_context.connection.online()) {
        lblStatus->setText("The program is OFFLINE: go ONLINE to compare with the board.");
        return;
    }
    // The combo index is cast straight to the enum, so the combo items must stay in the enum's
    // order.
    const auto group = static_cast<core::ComparedGroup>(cboGroup->currentIndex());
    setRunning(true);
    {
        // Neither a window's loop nor the poll may fall between two of the reads.
        const core::Connection::Hold hold = m_context.connection.hold(core::HoldOff::All);
        // The comparison is given this dialog as its progress, so the label, the bar and Cancel
        // all work during the reading.
        core::BoardComparison comparison(m_context.link, m_context.prompter, m_context.events,
                                         *this);
        const core::SetupDocument& document = m_context.state.document();
        m_comparison = comparison.compare(group, document.CurrentSetup(), document.DefaultSetup());
    }
    m_compared = true;
    setRunning(false);
    m_context.connection.offlineIfLinkFailed();
    showComparison();
    emit compareFinished();
}

void frmCompare::Apply() {
    if (m_running || !m_compared) return;
    // The rows carry the actions, so the combos' choices are copied into m_comparison before it is
    // handed to apply.
    takeChosenActions();
    setRunning(true);
    core::ApplyReport report;
    {
        const core::Connection::Hold hold = m_context.connection.hold(core::HoldOff::All);
        core::BoardComparison comparison(m_context.link, m_context.prompter, m_context.events,
                                         *this);
        report = comparison.apply(m_comparison, m_context.state.document());
    }
    setRunning(false);
    showApplyProblems(report);
    // Comparing again refreshes the table from the board after the writes. compareFinished is
    // emitted from there.
    Compare();
}

void frmCompare::takeChosenActions() {
    for (int i = 0; i < static_cast<int>(m_comparison.rows.size()); ++i) {
        // A row that has no action combo keeps the action it already has.
        auto* action = qobject_cast<QComboBox*>(tblCompare->cellWidget(i, ActionColumn));
        if (action == nullptr) continue;
        m_comparison.rows[static_cast<std::size_t>(i)].action =
            static_cast<core::RowAction>(action->currentData().toInt());
    }
}

void frmCompare::showApplyProblems(const core::ApplyReport& report) {
    if (report.problems.empty()) return;
    std::string text = "These rows did not turn out as chosen:";
    text += crlf;
    for (const std::string& problem : report.problems) text += crlf + problem;
    // This box appears only when there are problems. With two problems, it shows the heading, a
    // blank line, and then one line for each problem.
    m_context.prompter.ask({text, "Compare with Board", link::Icon::Warning, link::Buttons::Ok});
}

// ---- the table -------------------------------------------------------------------------------

void frmCompare::showComparison() {
    tblCompare->clearContents();
    // Row i of the table is always row i of m_comparison.rows, and takeChosenActions and
    // showDifferencesOnly depend on that.
    tblCompare->setRowCount(static_cast<int>(m_comparison.rows.size()));
    for (int i = 0; i < tblCompare->rowCount(); ++i) {
        fillRow(i, m_comparison.rows[static_cast<std::size_t>(i)]);
    }
    tblCompare->resizeColumnsToContents();
    // Stretch is set again after the resize, so the parameter column still takes the spare width.
    tblCompare->horizontalHeader()->setSectionResizeMode(ParameterColumn, QHeaderView::Stretch);
    showDifferencesOnly();
    lblStatus->setText(outcomeText());
    setRunning(false);
}

void frmCompare::fillRow(int index, const core::ComparedRow& row) {
    tblCompare->setItem(index, ParameterColumn, cell(QString::fromStdString(row.name)));
    // A value the board did not give shows as "-".
    tblCompare->setItem(index, BoardColumn, row.board ? number(*row.board) : cell("-"));
    tblCompare->setItem(index, SetupColumn, number(row.setup));
    tblCompare->setItem(index, DefaultColumn, number(row.defaultValue));
    tblCompare->setItem(index, StatusColumn,
                        cell(QString::fromStdString(core::statusText(row.status))));
    auto* action = new QComboBox;
    action->setObjectName(widgets::indexed("cboAction", index));
    // Leave is always offered and is the first item, so every row starts out on Leave.
    action->addItem("Leave", static_cast<int>(core::RowAction::Leave));
    // A row no download writes stays as the board keeps it; a value not read cannot be
    // taken.
    if (row.writable) action->addItem("Write to Board", static_cast<int>(core::RowAction::Write));
    if (row.board) action->addItem("Take into Set-up", static_cast<int>(core::RowAction::Take));
    tblCompare->setCellWidget(index, ActionColumn, action);
}

void frmCompare::showDifferencesOnly() {
    const bool differencesOnly = chkDifferencesOnly->isChecked();
    for (int i = 0; i < tblCompare->rowCount(); ++i) {
        const bool equal =
            m_comparison.rows[static_cast<std::size_t>(i)].status == core::CompareStatus::Equal;
        tblCompare->setRowHidden(i, differencesOnly && equal);
    }
}

QString frmCompare::outcomeText() const {
    const auto rows = static_cast<int>(m_comparison.rows.size());
    // Every outcome except Compared returns its own text here. Only a full comparison goes on to
    // count the differing rows.
    switch (m_comparison.outcome) {
        case core::ComparisonOutcome::Cancelled:
            return QString("Compare cancelled after %1 rows.").arg(rows);
        case core::ComparisonOutcome::CableRefused:
            return "The cable is not on the group's port: nothing was compared.";
        case core::ComparisonOutcome::LinkFailed:
            return "The link to the board failed: the program is OFFLINE.";
        case core::ComparisonOutcome::Compared:
            break;
    }
    const auto differing = std::count_if(
        m_comparison.rows.begin(), m_comparison.rows.end(),
        [](const core::ComparedRow& row) { return row.status != core::CompareStatus::Equal; });
    // For example, 40 rows with 3 not Equal gives "3 of 40 rows differ."
    if (differing == 0) return QString("All %1 rows are equal.").arg(rows);
    return QString("%1 of %2 rows differ.").arg(differing).arg(rows);
}

}  // namespace varnox::shell
