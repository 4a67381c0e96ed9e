#pragma once

#include <QColor>
#include <QWidget>
#include <chrono>
#include <vector>

#include "TrendPlot.h"
#include "core/AlarmMarkers.h"
#include "core/TrendRecord.h"
#include "core/TrendSampler.h"
#include "shell/ShellContext.h"
#include "widgets/ServiceLoop.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace varnox::screens {

class TrendChartView;

// Window > Trends: chosen cells plotted against time while the machine runs. A window of its
// own beside the main window, so it goes on sampling whatever screen the main window shows.
// Sampling rides on a service loop of its own: a pass every interval reads each chosen cell,
// one board read a step, only while the program is ONLINE and the board is not held by a
// long operation; OFFLINE, paused or closed it reads nothing and its loop has no timer
// running. The plot follows the last 10 minutes until it is zoomed or panned, and "Live"
// brings it back; the poll's alarms show as bands from their start to their end.
class frmTrends : public QWidget {
    Q_OBJECT

public:
    explicit frmTrends(shell::ShellContext& context, QWidget* parent = nullptr);
    ~frmTrends() override;

    widgets::ServiceLoop& loop() { return *m_loop; }
    const core::TrendRecord& record() const { return m_record; }
    // The cells chosen for plotting and sampling, in the order of the list.
    std::vector<core::TrendCell> chosenCells() const;
    // The time the plot shows now.
    core::TrendTime viewFrom() const;
    core::TrendTime viewTo() const;
    bool following() const { return m_following; }

signals:
    // A pass has ended: each chosen cell has its next sample.
    void passSampled();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct CellRow {
        core::TrendCell cell;
        QComboBox* axis = nullptr;
        QColor colour;
    };

    void buildControls();
    QWidget* buildChooser();
    QWidget* buildButtons();
    void addCellRow(const core::TrendCell& cell, bool chosen, TrendAxis axis);
    void addTypedCell();
    void chosenCellsChanged();

    widgets::ServiceLoop::Pace serviceStep();
    // Starts or stops the loop as the mode, the window, Pause and the chosen cells allow.
    void followSamplingConditions();
    bool mayRead() const;
    void showStatus();
    void alarmFlagsChanged(const shell::ProgramState::AlarmFlags& flags);

    void redraw();
    void followLive();
    void zoomAround(double anchor, double factor);
    void zoomTo(double first, double last);
    void panBy(double fraction);
    void showTime(core::TrendTime from, core::TrendTime to);
    void spanChosen();
    void intervalChosen();

    void exportCsv();
    void exportPicture();
    bool writeChosenFile(const char* title, const char* filter, const char* name,
                         const std::string& bytes);

    shell::ShellContext& m_context;
    core::TrendSampler::WallClock m_wall;
    core::TrendRecord m_record;
    core::TrendSampler m_sampler;
    core::AlarmTransitions m_alarms;
    widgets::ServiceLoop* m_loop = nullptr;
    bool m_held = false;

    std::vector<CellRow> m_rows;
    std::chrono::milliseconds m_span;
    bool m_following = true;
    core::TrendTime m_viewFrom{};
    core::TrendTime m_viewTo{};

    QTableWidget* grdTrendCells = nullptr;
    QLineEdit* txtTrendAddress = nullptr;
    QPushButton* cmdTrendAddCell = nullptr;
    QComboBox* cboTrendInterval = nullptr;
    QComboBox* cboTrendSpan = nullptr;
    QPushButton* cmdTrendLive = nullptr;
    QPushButton* cmdTrendPause = nullptr;
    QPushButton* cmdTrendExportCsv = nullptr;
    QPushButton* cmdTrendExportPng = nullptr;
    QLabel* lblTrendStatus = nullptr;
    TrendChartView* chtTrends = nullptr;
    std::unique_ptr<TrendPlot> m_plot;
};

}  // namespace varnox::screens
