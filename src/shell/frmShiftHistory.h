#pragma once

#include <QDialog>
#include <filesystem>
#include <vector>

#include "core/ShiftLog.h"
#include "widgets/FileFollower.h"

class QBarCategoryAxis;
class QChart;
class QChartView;
class QLabel;
class QPushButton;
class QTableWidget;
class QValueAxis;

namespace varnox::shell {

// View > Shift History: the shifts logged at each "Transfer Data", newest first, and a bar
// chart of the rejects per pocket of the shift chosen in the table (or of the chosen shifts
// added up). Read afresh when shown and whenever the log changes.
class frmShiftHistory : public QDialog {
    Q_OBJECT

public:
    explicit frmShiftHistory(std::filesystem::path logFile, QWidget* parent = nullptr);

    // Reads the log again; the shifts chosen before stay chosen, a view on the newest shift
    // moves on to the newest.
    void reload();

    // The shifts the chart adds up, newest first.
    std::vector<core::ShiftRecord> chosenShifts() const;

signals:
    // The table shows the log as it was just read.
    void reloaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void fillTable(const std::vector<core::ShiftRecord>& newestFirst);
    // The table's chosen rows, top first.
    std::vector<int> chosenRows() const;
    void addChartAxes();
    void showChart();

    std::filesystem::path m_file;
    widgets::FileFollower m_follower;
    // The table's rows: the logged shifts, newest first.
    std::vector<core::ShiftRecord> m_shifts;
    QTableWidget* grdShifts = nullptr;
    QChartView* chtShiftRejects = nullptr;
    QChart* m_chart = nullptr;
    // Made once and kept: axes taken out and put back leave their old labels drawn behind.
    QBarCategoryAxis* m_pocketAxis = nullptr;
    QValueAxis* m_countAxis = nullptr;
    QLabel* lblShiftsStatus = nullptr;
    QPushButton* cmdClose = nullptr;
};

}  // namespace varnox::shell
