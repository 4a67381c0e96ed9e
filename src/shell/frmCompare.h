#pragma once

#include <QDialog>

#include "ShellContext.h"
#include "core/BoardComparison.h"
#include "core/Progress.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace varnox::shell {

// File > Compare with Board: one group (PROG, CAL or the limit switch) side by side on the
// board and in the working set-up, a row per value with the user's choice of what Apply
// does with it. The reading runs with the windows' loops and the poll held off the board;
// Cancel stops it at the next row.
class frmCompare : public QDialog, public core::Progress {
    Q_OBJECT

public:
    // The table's columns.
    enum Column {
        ParameterColumn,
        BoardColumn,
        SetupColumn,
        DefaultColumn,
        StatusColumn,
        ActionColumn,
        ColumnCount
    };

    explicit frmCompare(ShellContext& context, QWidget* parent = nullptr);

    // core::Progress
    void setLabel(const std::string& label) override;
    void setMaximum(int maximum) override;
    void advance(int steps) override;
    bool cancelRequested() const override { return m_cancelRequested; }

    const core::Comparison& comparison() const { return m_comparison; }

    void Compare();
    void Apply();

signals:
    // A comparison or an Apply has ended and the table shows the outcome.
    void compareFinished();

protected:
    void reject() override;

private:
    void buildControls();
    QLayout* buildGroupRow();
    QWidget* buildTable();
    QLayout* buildProgressRow();
    QLayout* buildButtonRow();
    void setRunning(bool running);
    void showComparison();
    void fillRow(int index, const core::ComparedRow& row);
    void showDifferencesOnly();
    void takeChosenActions();
    void showApplyProblems(const core::ApplyReport& report);
    QString outcomeText() const;

    ShellContext& m_context;
    core::Comparison m_comparison;
    QComboBox* cboGroup = nullptr;
    QTableWidget* tblCompare = nullptr;
    QCheckBox* chkDifferencesOnly = nullptr;
    QLabel* lblStatus = nullptr;
    QProgressBar* prgCompare = nullptr;
    QPushButton* cmdCompare = nullptr;
    QPushButton* cmdApply = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdClose = nullptr;
    bool m_running = false;
    bool m_cancelRequested = false;
    bool m_compared = false;
};

}  // namespace varnox::shell
