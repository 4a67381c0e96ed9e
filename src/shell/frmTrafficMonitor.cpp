/*
 * A live view of the link's traffic: a recorder registered as a trace sink on the link fills a
 * ring of transactions, TrafficTableModel reads that ring, and TrafficKindFilter hides the kinds
 * unticked in the check-box row. While the window is shown a timer calls catchUp, which lets the
 * model take in newly recorded rows (or hold them back while Pause is down) and keeps the view at
 * the bottom if the user left it there. Choosing a row lists its bytes with their times; Find
 * searches the shown rows round and round, and Save writes them to a text file. Times are turned
 * into time of day from the link's clock and a wall-clock reading taken once at construction.
 */
#include "frmTrafficMonitor.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTime>
#include <QVBoxLayout>
#include <chrono>

#include "TrafficTableModel.h"
#include "core/FileAccess.h"
#include "core/TrafficText.h"
#include "link/RSComm.h"
#include "widgets/ControlNames.h"
#include "widgets/FileDialogs.h"
#include "widgets/WindowPlacement.h"

namespace varnox::shell {
namespace {

// Often enough to read as live, seldom enough to cost the link nothing worth measuring.
constexpr int catchUpIntervalMs = 250;
constexpr QSize designedSize(1000, 620);
// Used with the fixed section mode below, so every row has this height and none is measured.
constexpr int rowHeight = 20;

// Indexed by the TrafficKind value, one caption per kind in the same order; buildKindRow casts the
// index back to the kind.
const char* const kindCaptions[core::trafficKindCount] = {
    "&Attention",    "&Mode Select", "Memory &Read", "Memory &Write", "&Limit Switch",
    "Pro&gram Mode", "&Faults",      "P&ort",        "Ra&w"};

}  // namespace

frmTrafficMonitor::frmTrafficMonitor(link::RSComm& link, widgets::FileDialogs& dialogs,
                                     link::Prompter& prompter, QWidget* parent)
    : QDialog(parent),
      m_link(link),
      m_dialogs(dialogs),
      m_prompter(prompter),
      m_linkOrigin(link.clock().now()),
      m_wallOriginMs(QTime::currentTime().msecsSinceStartOfDay()) {
    setObjectName("frmTrafficMonitor");
    setWindowTitle("Traffic Monitor");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    buildControls();
    resize(designedSize);
    widgets::CenterForm(this);
    m_catchUpTimer.setInterval(catchUpIntervalMs);
    connect(&m_catchUpTimer, &QTimer::timeout, this, &frmTrafficMonitor::catchUp);
    // The recorder is attached for the window's whole life, not just while it is shown; hiding
    // only stops the table's catch-up.
    m_link.addTraceSink(&m_recorder);
}

frmTrafficMonitor::~frmTrafficMonitor() {
    // Detached first, so the link stops calling the recorder before anything it feeds is torn
    // down.
    m_link.removeTraceSink(&m_recorder);
    // The table reads the ring, which goes before the window's children would.
    grdTraffic->setModel(nullptr);
    // Deleted here, ahead of the children's teardown: the filter first, then the model it reads
    // from.
    delete m_filter;
    delete m_model;
}

void frmTrafficMonitor::buildControls() {
    // The model gets the ring and this window's time conversion, so its time column matches the
    // byte pane and saved files.
    m_model = new TrafficTableModel(
        m_recorder.ring(), [this](link::Duration at) { return timeText(at); }, this);
    m_filter = new TrafficKindFilter(this);
    m_filter->setSourceModel(m_model);

    grdTraffic = new QTableView(this);
    grdTraffic->setObjectName("grdTraffic");
    grdTraffic->setModel(m_filter);
    grdTraffic->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdTraffic->setSelectionMode(QAbstractItemView::SingleSelection);
    grdTraffic->setWordWrap(false);
    grdTraffic->verticalHeader()->hide();
    // Fixed row heights: the view never measures 50,000 rows.
    grdTraffic->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdTraffic->verticalHeader()->setDefaultSectionSize(rowHeight);
    auto* header = grdTraffic->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->resizeSection(TrafficTableModel::TimeColumn, 100);
    header->resizeSection(TrafficTableModel::KindColumn, 100);
    header->resizeSection(TrafficTableModel::TextColumn, 460);
    header->setStretchLastSection(true);
    // The current row drives the byte pane below the table.
    connect(grdTraffic->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &frmTrafficMonitor::showBytesOfCurrent);

    txtTrafficBytes = new QPlainTextEdit(this);
    txtTrafficBytes->setObjectName("txtTrafficBytes");
    txtTrafficBytes->setReadOnly(true);
    txtTrafficBytes->setPlaceholderText("The bytes of the chosen transaction, with their times.");

    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName("splTraffic");
    split->addWidget(grdTraffic);
    split->addWidget(txtTrafficBytes);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);

    lblTrafficStatus = new QLabel(this);
    lblTrafficStatus->setObjectName("lblTrafficStatus");

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buildKindRow());
    layout->addLayout(buildCommandRow());
    layout->addWidget(split, 1);
    layout->addWidget(lblTrafficStatus);
}

QLayout* frmTrafficMonitor::buildKindRow() {
    auto* row = new QHBoxLayout;
    auto* label = new QLabel("Show:", this);
    label->setObjectName("lblTrafficShow");
    row->addWidget(label);
    for (int kind = 0; kind < core::trafficKindCount; ++kind) {
        auto* box = new QCheckBox(kindCaptions[kind], this);
        box->setObjectName(widgets::indexed("chkTrafficKind", kind));
        box->setChecked(true);
        // Each box shows or hides its kind in the filter; the status line is redone because the
        // shown count changes.
        connect(box, &QCheckBox::toggled, this, [this, kind](bool shown) {
            m_filter->setKindShown(static_cast<core::TrafficKind>(kind), shown);
            showStatus();
        });
        chkTrafficKind[static_cast<std::size_t>(kind)] = box;
        row->addWidget(box);
    }
    row->addStretch(1);
    return row;
}

QLayout* frmTrafficMonitor::buildCommandRow() {
    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // No button becomes the dialog's default, so Enter in the Find box runs find through
        // returnPressed instead of pressing a button.
        b->setAutoDefault(false);
        return b;
    };
    cmdPause = button("cmdPause", "&Pause");
    cmdPause->setCheckable(true);
    // Toggling Pause catches up at once: releasing it brings in the held rows without waiting for
    // the next tick.
    connect(cmdPause, &QPushButton::toggled, this, [this] { catchUp(); });
    cmdClear = button("cmdClear", "&Clear");
    connect(cmdClear, &QPushButton::clicked, this, &frmTrafficMonitor::clear);
    auto* findLabel = new QLabel("F&ind:", this);
    findLabel->setObjectName("lblFind");
    txtFind = new QLineEdit(this);
    txtFind->setObjectName("txtFind");
    txtFind->setClearButtonEnabled(true);
    findLabel->setBuddy(txtFind);
    cmdFindNext = button("cmdFindNext", "&Next");
    cmdFindPrevious = button("cmdFindPrevious", "Pre&vious");
    connect(txtFind, &QLineEdit::returnPressed, this, [this] { find(true); });
    connect(cmdFindNext, &QPushButton::clicked, this, [this] { find(true); });
    connect(cmdFindPrevious, &QPushButton::clicked, this, [this] { find(false); });
    cmdSave = button("cmdSave", "&Save...");
    connect(cmdSave, &QPushButton::clicked, this, &frmTrafficMonitor::save);
    cmdClose = button("cmdClose", "Cl&ose");
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);

    auto* row = new QHBoxLayout;
    row->addWidget(cmdPause);
    row->addWidget(cmdClear);
    row->addSpacing(12);
    row->addWidget(findLabel);
    row->addWidget(txtFind, 1);
    row->addWidget(cmdFindNext);
    row->addWidget(cmdFindPrevious);
    row->addSpacing(12);
    row->addWidget(cmdSave);
    row->addWidget(cmdClose);
    return row;
}

void frmTrafficMonitor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    catchUp();
    // The timer runs only while the window is shown; hideEvent stops it.
    m_catchUpTimer.start();
}

void frmTrafficMonitor::hideEvent(QHideEvent* event) {
    m_catchUpTimer.stop();
    QDialog::hideEvent(event);
}

// The table follows the newest row while the user has left it at the bottom.
void frmTrafficMonitor::catchUp() {
    QScrollBar* bar = grdTraffic->verticalScrollBar();
    // Measured before the model grows, since afterwards the maximum has moved: a view at 500 of
    // 500 still follows once new rows push the maximum to 540.
    const bool following = bar->value() == bar->maximum();
    const int rows = m_model->rowCount();
    m_model->catchUp(cmdPause->isChecked());
    // Scrolls only when rows were actually added, so a paused catch-up leaves the view where it
    // is.
    if (following && m_model->rowCount() != rows) grdTraffic->scrollToBottom();
    showStatus();
    emit caughtUp();
}

void frmTrafficMonitor::clear() {
    // The ring is emptied before the model resets, so the reset reads an empty ring.
    m_recorder.ring().clear();
    m_model->reset();
    txtTrafficBytes->clear();
    showStatus();
}

void frmTrafficMonitor::showStatus() {
    const core::TrafficRing& ring = m_recorder.ring();
    // E.g. "120 of 300 transactions shown; 8000 of 65536 bytes kept.": the filter's rows, the
    // ring's transactions, and the ring's weight against its byte bound.
    QString text = QString("%1 of %2 transactions shown; %3 of %4 bytes kept.")
                       .arg(m_filter->rowCount())
                       .arg(ring.size())
                       .arg(ring.weight())
                       .arg(ring.byteBound());
    if (cmdPause->isChecked()) {
        text +=
            QString(" Paused: %1 new transactions recorded, not shown.").arg(m_model->unshown());
    }
    lblTrafficStatus->setText(text);
}

// The time of day to the millisecond, worked out without the calendar: the table asks for
// it on every repaint.
QString frmTrafficMonitor::timeText(link::Duration at) const {
    constexpr long long msPerDay = 24LL * 3600 * 1000;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at - m_linkOrigin);
    // The offset from the link origin is added to the wall-clock reading and wrapped into one day:
    // at 23:59:59.500 (86,399,500 ms), a byte 700 ms later gives 86,400,200 % 86,400,000 = 200,
    // shown as 00:00:00.200. The second modulo keeps an instant before the origin in range: -200
    // becomes 86,399,800, 23:59:59.800.
    const long long ofDay = ((m_wallOriginMs + ms.count()) % msPerDay + msPerDay) % msPerDay;
    return QString::asprintf("%02lld:%02lld:%02lld.%03lld", ofDay / 3'600'000, ofDay / 60'000 % 60,
                             ofDay / 1000 % 60, ofDay % 1000);
}

void frmTrafficMonitor::showBytesOfCurrent() {
    // The view's index belongs to the filter; the model is asked by its own row.
    const QModelIndex current = m_filter->mapToSource(grdTraffic->currentIndex());
    const core::TrafficTransaction* transaction = m_model->transaction(current.row());
    // No current row (or one the model no longer has) leaves the pane empty.
    if (transaction == nullptr) return txtTrafficBytes->clear();
    QString text = QString::fromStdString(transaction->text) + "\n";
    for (const core::TrafficByte& byte : transaction->bytes) {
        text +=
            QString("%1  %2  %3\n")
                .arg(timeText(byte.at), byte.direction == link::TraceDirection::Sent ? "->" : "<-",
                     QString("%1").arg(byte.value, 2, 16, QChar('0')).toUpper());
    }
    txtTrafficBytes->setPlainText(text);
}

// From the row after the current one (before it, going back), round to where it started.
void frmTrafficMonitor::find(bool forward) {
    const QString wanted = txtFind->text().trimmed();
    const int rows = m_filter->rowCount();
    if (wanted.isEmpty() || rows == 0) return;
    // With no current row the search starts just outside the list, so the first step lands on row
    // 0 going forward or on the last row going back.
    const int current = grdTraffic->currentIndex().isValid() ? grdTraffic->currentIndex().row()
                                                             : (forward ? -1 : rows);
    for (int step = 1; step <= rows; ++step) {
        // Wraps round: with 5 rows and the current row 3, forward checks rows 4, 0, 1, 2 and
        // finally 3 itself.
        const int row = ((forward ? current + step : current - step) % rows + rows) % rows;
        for (int column = 0; column < TrafficTableModel::ColumnCount; ++column) {
            const QModelIndex index = m_filter->index(row, column);
            // A match in any column counts, ignoring case.
            if (!index.data().toString().contains(wanted, Qt::CaseInsensitive)) continue;
            // Making the text cell current also fills the byte pane through currentRowChanged.
            grdTraffic->setCurrentIndex(m_filter->index(row, TrafficTableModel::TextColumn));
            grdTraffic->scrollTo(grdTraffic->currentIndex());
            showStatus();
            return;
        }
    }
    // This message stays until the next showStatus, at the latest the next timer tick.
    lblTrafficStatus->setText("\"" + wanted + "\" is not in the transactions shown.");
}

// The rows shown, as shown: time, kind, text and bytes a line.
void frmTrafficMonitor::save() {
    widgets::FileDialogRequest request;
    request.kind = widgets::FileDialogRequest::Kind::Save;
    request.title = "Save Traffic";
    request.filter = "Text Files(*.txt)|*.txt|All Files(*.*)|*.*|";
    request.initialName = "traffic.txt";
    request.overwritePrompt = true;
    const auto chosen = m_dialogs.show(request);
    if (!chosen) return;
    std::string text;
    for (int row = 0; row < m_filter->rowCount(); ++row) {
        // Each shown row, in the order shown, mapped to the model's row to reach its transaction.
        const QModelIndex source = m_filter->mapToSource(m_filter->index(row, 0));
        const core::TrafficTransaction* transaction = m_model->transaction(source.row());
        if (transaction == nullptr) continue;
        text += core::trafficLine(*transaction, timeText(transaction->at).toStdString()) + "\n";
    }
    // A failed write is reported with its description; nothing is retried.
    if (const auto error = core::writeFileWhole(chosen->path, text)) {
        m_prompter.ask(
            {"The traffic could not be saved to " + chosen->path + ":\r\n\r\n" + error->description,
             "Save Traffic", link::Icon::Critical, link::Buttons::Ok});
    }
}

}  // namespace varnox::shell
