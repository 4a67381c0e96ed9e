/*
 * A top-level window that records chosen board cells over time and plots them. A table lists the
 * cells, each with a check box, a colour and a Left/Right axis choice; combo boxes pick the
 * sampling interval and the span shown. While mayRead holds, a ServiceLoop calls serviceStep,
 * which steps the sampler that fills m_record, and each finished pass redraws through TrendPlot.
 * Alarm flag changes from the program state become markers in the same record. The shown time
 * either follows the newest data over m_span, or is a fixed m_viewFrom..m_viewTo set by the chart
 * view's zoom and pan requests and left by Live.
 */
#include "frmTrends.h"

#include <QBuffer>
#include <QChart>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "TrendChartView.h"
#include "core/FileAccess.h"
#include "widgets/ControlNames.h"
#include "widgets/WindowPlacement.h"

namespace varnox::screens {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

constexpr QSize designedSize(1100, 640);
constexpr const char* trendsTitle = "Trends";
// ColumnCount sizes the table, so it must stay last.
enum Column { NameColumn, AddressColumn, UnitColumn, AxisColumn, ColumnCount };

struct Choice {
    const char* caption;
    milliseconds length;
};
// The combo boxes hold these captions in this order and their current index indexes straight back
// into the array; the defaults select "1 s" and "10 minutes".
const Choice intervals[] = {{"0.5 s", 500ms}, {"1 s", 1s},   {"2 s", 2s},  {"5 s", 5s},
                            {"10 s", 10s},    {"30 s", 30s}, {"60 s", 60s}};
constexpr int defaultInterval = 1;
const Choice spans[] = {{"1 minute", 1min}, {"10 minutes", 10min}, {"30 minutes", 30min},
                        {"1 hour", 1h},     {"8 hours", 8h},       {"24 hours", 24h}};
constexpr int defaultSpan = 1;
// The narrowest and widest stretch of time a zoom may show.
constexpr milliseconds narrowestView = 5s;
// Seven days; showTime clamps every zoom and pan to between this and five seconds.
constexpr milliseconds widestView = std::chrono::hours(24 * 7);

// Distinct on white and in print.
const QColor lineColours[] = {QColor(31, 119, 180),  QColor(214, 39, 40),   QColor(44, 160, 44),
                              QColor(255, 127, 14),  QColor(148, 103, 189), QColor(140, 86, 75),
                              QColor(227, 119, 194), QColor(23, 190, 207),  QColor(127, 127, 127)};

// The PMT's own counts (tens) sit on the right axis, speeds, rates and volts (hundreds) on
// the left, as a start.
TrendAxis usualAxis(const core::TrendCell& cell) {
    // Only the exact unit "counts" goes right; every other unit, empty included, starts on the
    // left.
    return cell.unit == "counts" ? TrendAxis::Right : TrendAxis::Left;
}

// The returned function captures the link clock by reference, so that clock must outlive it. E.g.
// if the link clock reads 100 s at the start and 160.5 s later, the wall time is the start's
// system time plus 60500 ms.
core::TrendSampler::WallClock wallClockOn(link::Clock& clock) {
    // Times follow the link's clock from now on, so the time axis never folds back when the
    // time of day is changed.
    const link::Duration start = clock.now();
    const core::TrendTime startTime =
        std::chrono::time_point_cast<milliseconds>(std::chrono::system_clock::now());
    return [&clock, start, startTime] {
        return startTime + std::chrono::duration_cast<milliseconds>(clock.now() - start);
    };
}

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

// Order matters: the controls must exist before rows are added, the rows before the sampler is
// given the checked cells, and the alarm tracker is primed with the flags already set; the markers
// that first follow returns are not recorded.
frmTrends::frmTrends(shell::ShellContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_context(context),
      m_wall(wallClockOn(context.link.clock())),
      m_sampler(context.link, m_record, m_wall),
      m_span(spans[defaultSpan].length) {
    setObjectName("frmTrends");
    setWindowTitle(trendsTitle);
    m_loop = new widgets::ServiceLoop(
        context.link, [this] { return serviceStep(); }, this);
    m_loop->setObjectName("loopTrends");
    buildControls();
    for (const core::TrendCell& cell : core::namedTrendCells()) {
        // The two cells checked when the window opens; other named cells are listed unchecked.
        const bool chosen = cell.key == "cpm" || cell.key == "pmt-average";
        addCellRow(cell, chosen, usualAxis(cell));
    }
    m_sampler.setCells(chosenCells());
    m_alarms.follow(context.state.alarmFlags(), m_wall());

    shell::ProgramState& state = context.state;
    connect(&state, &shell::ProgramState::onlineModeChanged, this,
            &frmTrends::followSamplingConditions);
    // Being held changes only the status text; the loop keeps running.
    connect(&state, &shell::ProgramState::windowsHeldChanged, this, [this](bool held) {
        m_held = held;
        showStatus();
    });
    connect(&state, &shell::ProgramState::alarmFlagsChanged, this, &frmTrends::alarmFlagsChanged);
    widgets::FitToScreen(this, designedSize);
}

frmTrends::~frmTrends() {
    // The loop calls back into this window's members, so it is stopped before they are destroyed.
    m_loop->stop();
}

// ---- controls ----------------------------------------------------------------------------

void frmTrends::buildControls() {
    auto* chart = new QChart;
    chart->setObjectName("chtTrendChart");
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    // The view takes ownership of the chart; m_plot keeps a raw pointer to it, which the view
    // outlives only as long as this window holds both.
    chtTrends = new TrendChartView(chart, this);
    chtTrends->setObjectName("chtTrends");
    chtTrends->setToolTip(
        "Wheel: zoom. Drag: zoom into the stretch marked. Right-drag: pan. Live: follow again.");
    m_plot = std::make_unique<TrendPlot>(chart);
    connect(chtTrends, &TrendChartView::zoomAroundRequested, this, &frmTrends::zoomAround);
    connect(chtTrends, &TrendChartView::zoomToRequested, this, &frmTrends::zoomTo);
    connect(chtTrends, &TrendChartView::panRequested, this, &frmTrends::panBy);

    lblTrendStatus = new QLabel(this);
    lblTrendStatus->setObjectName("lblTrendStatus");

    auto* right = new QVBoxLayout;
    right->addWidget(chtTrends, 1);
    right->addWidget(buildButtons());
    right->addWidget(lblTrendStatus);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(buildChooser());
    layout->addLayout(right, 1);
}

QWidget* frmTrends::buildChooser() {
    auto* frame = new QGroupBox("Cells", this);
    frame->setObjectName("fraTrendCells");
    grdTrendCells = new QTableWidget(0, ColumnCount, frame);
    grdTrendCells->setObjectName("grdTrendCells");
    grdTrendCells->setHorizontalHeaderLabels({"Cell", "Address", "Unit", "Axis"});
    grdTrendCells->verticalHeader()->hide();
    grdTrendCells->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdTrendCells->setSelectionMode(QAbstractItemView::NoSelection);
    grdTrendCells->setWordWrap(false);
    grdTrendCells->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grdTrendCells->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    grdTrendCells->setMinimumWidth(440);
    // Only check-box toggles in the name column change what is sampled; addCellRow blocks this
    // signal while it fills a row.
    connect(grdTrendCells, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == NameColumn) chosenCellsChanged();
    });

    txtTrendAddress = new QLineEdit(frame);
    txtTrendAddress->setObjectName("txtTrendAddress");
    txtTrendAddress->setPlaceholderText("Address, e.g. W1234");
    cmdTrendAddCell = new QPushButton("&Add", frame);
    cmdTrendAddCell->setObjectName("cmdTrendAddCell");
    connect(cmdTrendAddCell, &QPushButton::clicked, this, &frmTrends::addTypedCell);
    connect(txtTrendAddress, &QLineEdit::returnPressed, this, &frmTrends::addTypedCell);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(txtTrendAddress, 1);
    addRow->addWidget(cmdTrendAddCell);

    cboTrendInterval = new QComboBox(frame);
    cboTrendInterval->setObjectName("cboTrendInterval");
    for (const Choice& choice : intervals) cboTrendInterval->addItem(choice.caption);
    cboTrendInterval->setCurrentIndex(defaultInterval);
    // Connected after the default index is set, so setting it does not call intervalChosen.
    connect(cboTrendInterval, &QComboBox::currentIndexChanged, this, &frmTrends::intervalChosen);
    cboTrendSpan = new QComboBox(frame);
    cboTrendSpan->setObjectName("cboTrendSpan");
    for (const Choice& choice : spans) cboTrendSpan->addItem(choice.caption);
    cboTrendSpan->setCurrentIndex(defaultSpan);
    connect(cboTrendSpan, &QComboBox::currentIndexChanged, this, &frmTrends::spanChosen);

    auto* settings = new QFormLayout;
    auto* intervalLabel = new QLabel("Sample &every:", frame);
    intervalLabel->setObjectName("lblTrendInterval");
    intervalLabel->setBuddy(cboTrendInterval);
    auto* spanLabel = new QLabel("&Show the last:", frame);
    spanLabel->setObjectName("lblTrendSpan");
    spanLabel->setBuddy(cboTrendSpan);
    settings->addRow(intervalLabel, cboTrendInterval);
    settings->addRow(spanLabel, cboTrendSpan);

    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(grdTrendCells, 1);
    layout->addLayout(addRow);
    layout->addLayout(settings);
    return frame;
}

QWidget* frmTrends::buildButtons() {
    auto* bar = new QWidget(this);
    bar->setObjectName("fraTrendButtons");
    cmdTrendLive = new QPushButton("&Live", bar);
    cmdTrendLive->setObjectName("cmdTrendLive");
    cmdTrendLive->setToolTip("Follow the newest samples again");
    cmdTrendPause = new QPushButton("&Pause", bar);
    cmdTrendPause->setObjectName("cmdTrendPause");
    cmdTrendPause->setCheckable(true);
    cmdTrendPause->setToolTip("Stop reading the board; press again to go on");
    cmdTrendExportCsv = new QPushButton("Export &CSV...", bar);
    cmdTrendExportCsv->setObjectName("cmdTrendExportCsv");
    cmdTrendExportCsv->setToolTip("The samples the plot shows, as a CSV file");
    cmdTrendExportPng = new QPushButton("Save Pic&ture...", bar);
    cmdTrendExportPng->setObjectName("cmdTrendExportPng");
    cmdTrendExportPng->setToolTip("The plot as a PNG picture");
    connect(cmdTrendLive, &QPushButton::clicked, this, &frmTrends::followLive);
    // Pause goes through followSamplingConditions, which reads the button's state inside mayRead.
    connect(cmdTrendPause, &QPushButton::toggled, this, &frmTrends::followSamplingConditions);
    connect(cmdTrendExportCsv, &QPushButton::clicked, this, &frmTrends::exportCsv);
    connect(cmdTrendExportPng, &QPushButton::clicked, this, &frmTrends::exportPicture);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cmdTrendLive);
    layout->addWidget(cmdTrendPause);
    layout->addStretch(1);
    layout->addWidget(cmdTrendExportCsv);
    layout->addWidget(cmdTrendExportPng);
    return bar;
}

// Each row's position in m_rows equals its table row; chosenCells, redraw and addTypedCell rely on
// that. Signals stay blocked until the function returns, so setting the check state does not
// report a change.
void frmTrends::addCellRow(const core::TrendCell& cell, bool chosen, TrendAxis axis) {
    const int row = grdTrendCells->rowCount();
    const QSignalBlocker quiet(grdTrendCells);
    grdTrendCells->insertRow(row);
    auto* name = new QTableWidgetItem(text(cell.name));
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    name->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
    const QColor colour = lineColours[std::size_t(row) % std::size(lineColours)];
    name->setForeground(colour);
    grdTrendCells->setItem(row, NameColumn, name);
    grdTrendCells->setItem(row, AddressColumn, new QTableWidgetItem(text(cell.address)));
    grdTrendCells->setItem(row, UnitColumn, new QTableWidgetItem(text(cell.unit)));
    auto* axisBox = new QComboBox(grdTrendCells);
    axisBox->setObjectName(widgets::indexed("cboTrendAxis", row));
    axisBox->addItems({"Left", "Right"});
    axisBox->setCurrentIndex(axis == TrendAxis::Left ? 0 : 1);
    // Changing a row's axis only redraws; the sampler's cells stay as they are.
    connect(axisBox, &QComboBox::currentIndexChanged, this, &frmTrends::redraw);
    grdTrendCells->setCellWidget(row, AxisColumn, axisBox);
    m_rows.push_back({cell, axisBox, colour});
}

std::vector<core::TrendCell> frmTrends::chosenCells() const {
    std::vector<core::TrendCell> chosen;
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        // Cells come back in table order, which is the order the sampler and the CSV get them.
        if (grdTrendCells->item(int(row), NameColumn)->checkState() == Qt::Checked) {
            chosen.push_back(m_rows[row].cell);
        }
    }
    return chosen;
}

// A cell typed by address joins the list, chosen; a cell already listed is chosen.
void frmTrends::addTypedCell() {
    // On a bad address the user is told, and the text stays selected for retyping.
    const std::string typed = txtTrendAddress->text().toStdString();
    const auto cell = core::trendCell(typed);
    if (!cell) {
        m_context.prompter.ask({"\"" + typed +
                                    "\" is not a board address. Type one such as W1234, "
                                    "B8177, D1100, F18 or B36.0.",
                                trendsTitle, link::Icon::Information, link::Buttons::Ok});
        txtTrendAddress->setFocus();
        txtTrendAddress->selectAll();
        return;
    }
    txtTrendAddress->clear();
    const auto listed = std::find_if(m_rows.begin(), m_rows.end(),
                                     [&](const CellRow& row) { return row.cell.key == cell->key; });
    if (listed != m_rows.end()) {
        // Signals are not blocked here, so checking the box fires itemChanged and through it
        // chosenCellsChanged; an already checked row changes nothing.
        grdTrendCells->item(int(listed - m_rows.begin()), NameColumn)->setCheckState(Qt::Checked);
        return;
    }
    addCellRow(*cell, true, TrendAxis::Left);
    // addCellRow blocked the table's signals, so the change is reported here by hand.
    chosenCellsChanged();
}

void frmTrends::chosenCellsChanged() {
    // The sampler gets the cells first because mayRead, called next, needs at least one.
    m_sampler.setCells(chosenCells());
    followSamplingConditions();
    redraw();
}

// ---- sampling ----------------------------------------------------------------------------

bool frmTrends::mayRead() const {
    // Reading needs all four: the window shown, Pause up, the connection online and at least one
    // cell chosen.
    return isVisible() && !cmdTrendPause->isChecked() && m_context.connection.online() &&
           !m_sampler.cells().empty();
}

void frmTrends::followSamplingConditions() {
    const bool read = mayRead();
    if (read && !m_loop->running()) {
        // The sampler restarts each time the loop starts, not when it stops.
        m_sampler.restart();
        m_loop->start();
    } else if (!read && m_loop->running()) {
        m_loop->stop();
    }
    showStatus();
}

widgets::ServiceLoop::Pace frmTrends::serviceStep() {
    if (!m_context.connection.online()) return widgets::ServiceLoop::Pace::Rest;
    const core::SamplerStep step = m_sampler.step();
    if (step.linkFailed) {
        // Going OFFLINE stops this loop.
        m_context.connection.offlineIfLinkFailed();
        return widgets::ServiceLoop::Pace::Rest;
    }
    if (step.passEnded) {
        redraw();
        emit passSampled();
    }
    // A zero or negative wait runs the next step at once. A positive wait is rounded up to whole
    // milliseconds, so 0.3 ms rests 1 ms rather than 0, and it is capped at a day to fit the int
    // rest interval.
    if (step.wait <= link::Duration{}) return widgets::ServiceLoop::Pace::Continue;
    const auto waitMs = std::chrono::ceil<milliseconds>(step.wait).count();
    m_loop->setRestInterval(static_cast<int>(std::min<long long>(waitMs, 24 * 3600 * 1000)));
    return widgets::ServiceLoop::Pace::Rest;
}

void frmTrends::showStatus() {
    QString status;
    // Checked in priority order: offline, paused, no cells, held, then the normal sampling
    // message.
    if (!m_context.connection.online()) {
        status = "OFFLINE: not sampling. The plot shows what was recorded.";
    } else if (cmdTrendPause->isChecked()) {
        status = "Paused: not sampling. Press Pause again to go on.";
    } else if (m_sampler.cells().empty()) {
        status = "Choose the cells to plot.";
    } else if (m_held) {
        status = "Waiting: a long operation has the board; sampling goes on after it.";
    } else {
        status = QString("Sampling %1 cell(s) every %2.")
                     .arg(m_sampler.cells().size())
                     .arg(cboTrendInterval->currentText());
    }
    lblTrendStatus->setText(status);
}

void frmTrends::intervalChosen() {
    m_sampler.setInterval(intervals[cboTrendInterval->currentIndex()].length);
    // The loop is woken so the new interval is used at once rather than after a rest worked out
    // from the old one.
    m_loop->wake();
    showStatus();
}

void frmTrends::alarmFlagsChanged(const shell::ProgramState::AlarmFlags& flags) {
    const auto markers = m_alarms.follow(flags, m_wall());
    for (const core::AlarmMarker& marker : markers) m_record.addMarker(marker);
    // Redraws only when the change produced markers.
    if (!markers.empty()) redraw();
}

void frmTrends::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    followSamplingConditions();
    redraw();
}

// Closed, it reads nothing more; what it recorded is kept for when it opens again.
void frmTrends::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // A close that is refused leaves sampling as it was.
    if (!event->isAccepted()) return;
    m_loop->stop();
    showStatus();
}

// ---- the time shown ----------------------------------------------------------------------

core::TrendTime frmTrends::viewTo() const {
    if (!m_following) return m_viewTo;
    // While following and sampling, the view ends at the wall time. Once stopped it ends at the
    // newest sample, or at the wall time if nothing was recorded, so a stopped plot does not drift
    // past its data.
    if (m_loop->running()) return m_wall();
    return m_record.latest().value_or(m_wall());
}

core::TrendTime frmTrends::viewFrom() const {
    return m_following ? viewTo() - m_span : m_viewFrom;
}

void frmTrends::redraw() {
    if (!isVisible()) return;
    std::vector<PlottedCell> plotted;
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        if (grdTrendCells->item(int(row), NameColumn)->checkState() != Qt::Checked) continue;
        const TrendAxis axis =
            m_rows[row].axis->currentIndex() == 0 ? TrendAxis::Left : TrendAxis::Right;
        plotted.push_back({m_rows[row].cell, axis, m_rows[row].colour});
    }
    // The plot area's width in pixels, at least 100, tells TrendPlot how many slices of time it
    // can show apart.
    const int width = static_cast<int>(chtTrends->chart()->plotArea().width());
    const core::TrendTime now = m_record.latest().value_or(m_wall());
    // The end for active alarms is whichever is later, the newest sample or the wall time.
    m_plot->draw(m_record, plotted, viewFrom(), viewTo(), std::max(now, m_wall()),
                 std::max(width, 100));
}

void frmTrends::followLive() {
    m_following = true;
    redraw();
}

void frmTrends::showTime(core::TrendTime from, core::TrendTime to) {
    // The span is clamped around the asked-for middle. E.g. a 2-second request at
    // 12:00:00..12:00:02 becomes 5 s, 11:59:58.5..12:00:03.5. Any call stops following.
    const milliseconds span = std::clamp(to - from, narrowestView, widestView);
    const core::TrendTime middle = from + (to - from) / 2;
    m_following = false;
    m_viewFrom = middle - span / 2;
    m_viewTo = m_viewFrom + span;
    redraw();
}

void frmTrends::zoomAround(double anchor, double factor) {
    const core::TrendTime from = viewFrom();
    const milliseconds span = viewTo() - from;
    // E.g. 600 s shown, anchor 0.25, factor 0.5: the anchor time is from+150 s, the new span 300 s
    // and the new start from+75 s, so that time stays a quarter of the way across.
    const auto at = from + milliseconds(std::llround(span.count() * anchor));
    const auto wider = milliseconds(std::llround(span.count() * factor));
    // Clamping before the new start is worked out keeps the anchored time in place even at the
    // zoom limits.
    const milliseconds clamped = std::clamp(wider, narrowestView, widestView);
    const auto newFrom = at - milliseconds(std::llround(clamped.count() * anchor));
    showTime(newFrom, newFrom + clamped);
}

void frmTrends::zoomTo(double first, double last) {
    const core::TrendTime from = viewFrom();
    // The fractions map linearly onto the shown time: with 600 s shown, 0.1..0.3 becomes from+60 s
    // to from+180 s.
    const auto span = double((viewTo() - from).count());
    showTime(from + milliseconds(std::llround(span * first)),
             from + milliseconds(std::llround(span * last)));
}

void frmTrends::panBy(double fraction) {
    const core::TrendTime from = viewFrom();
    const core::TrendTime to = viewTo();
    // A positive fraction moves later; e.g. 0.1 of a 10-minute view shifts both ends by 60 s.
    const auto shift = milliseconds(std::llround(double((to - from).count()) * fraction));
    showTime(from + shift, to + shift);
}

// The last so much time, ending where the plot ends now.
void frmTrends::spanChosen() {
    m_span = spans[cboTrendSpan->currentIndex()].length;
    // While following, m_span alone sets the view; a fixed view keeps its end and starts the new
    // span before it.
    if (!m_following) {
        m_viewFrom = m_viewTo - m_span;
    }
    redraw();
}

// ---- exports -----------------------------------------------------------------------------

void frmTrends::exportCsv() {
    // Exports only the checked cells and only the time the plot shows now.
    const std::string csv = m_record.csv(chosenCells(), viewFrom(), viewTo());
    writeChosenFile("Export Trend Data", "CSV Files (*.csv)|*.csv|", "trends.csv", csv);
}

void frmTrends::exportPicture() {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The picture is rendered into memory first so it goes through the same save dialog and write
    // path as the CSV.
    chtTrends->grab().save(&buffer, "PNG");
    writeChosenFile("Save Trend Picture", "PNG Pictures (*.png)|*.png|", "trends.png",
                    png.toStdString());
}

// Returns false when the dialog is cancelled or the write fails, after warning the user of the
// failure; the suggested name starts in the documents folder.
bool frmTrends::writeChosenFile(const char* title, const char* filter, const char* name,
                                const std::string& bytes) {
    widgets::FileDialogRequest request;
    request.kind = widgets::FileDialogRequest::Kind::Save;
    request.title = title;
    request.filter = filter;
    request.overwritePrompt = true;
    request.initialName = (m_context.places.documentsFolder() / name).string();
    const auto chosen = m_context.dialogs.show(request);
    if (!chosen) return false;
    if (const auto failure = core::writeFileWhole(chosen->path, bytes)) {
        m_context.prompter.ask(
            {"\"" + chosen->path + "\" cannot be written: " + failure->description, trendsTitle,
             link::Icon::Warning, link::Buttons::Ok});
        return false;
    }
    return true;
}

}  // namespace varnox::screens
