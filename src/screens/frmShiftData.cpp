#include "frmShiftData.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTabBar>
#include <QVBoxLayout>
#include <string>

#include "ScreenControls.h"
#include "core/BoardCells.h"
#include "core/SetupRecord.h"
#include "link/Numbers.h"
#include "widgets/NumberText.h"
#include "widgets/PacedText.h"

namespace varnox::screens {
namespace {

namespace cells = core::cells;

constexpr int pocketCount = 12;
constexpr const char* flagAddresses[] = {cells::resetRejects, cells::endOfShift};

// The first and last box of each tab.
constexpr int tabFirstBox[] = {0, 12, 26};
constexpr int tabLastBox[] = {11, 25, 39};

// The rejects per pocket are read from the board's live counters, not from the cells the
// record's parameters 0 to 11 are uploaded from; every other box reads its parameter's cell.
std::string boxAddress(int box) {
    if (box < pocketCount) return cells::pocketRejects(box);
    return core::parameterAddress(box);
}

// The twelve pockets in two columns of six.
QGridLayout* pocketGrid() {
    auto* grid = new QGridLayout;
    grid->setColumnStretch(4, 1);
    return grid;
}

}  // namespace

frmShiftData::frmShiftData(shell::ShellContext& context, QWidget* parent)
    : BoardWindow(context, "frmData", "Shift Data", core::CablePort::Prog, parent) {
    tbsData = new QTabBar;
    tbsData->setObjectName("tbsData");
    tbsData->addTab("&Rejects Per Pocket");
    tbsData->addTab("&Current Shift");
    tbsData->addTab("&Last Shift");
    tbsData->setExpanding(false);

    fraResetRejects = buttonFrame("fraResetRejects", "Rejects Per Pocket", cmdResetRejects,
                                  "cmdResetRejects", "Reset Rejects");
    fraEndofShift = buttonFrame("fraEndofShift", "End of Shift", cmdEndofShift, "cmdEndofShift",
                                "Transfer Data");

    auto* sink = new QHBoxLayout;
    sink->addWidget(cmdDefault);
    sink->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbsData);
    layout->addWidget(rejectsPage(), 1);
    layout->addWidget(
        shiftPage(1, "Current Shift", 12, fraCurrentShift, "fraCurrentShift", fraEndofShift), 1);
    layout->addWidget(shiftPage(2, "Last Shift", 26, fraLastShift, "fraLastShift", nullptr), 1);
    layout->addLayout(sink);

    // Nothing is shown before the PROG PORT check or the offline state has decided.
    setControlsEnabled(false);
    for (QLabel* box : lblData) widgets::showNow(box, "-");
    showTab(0);
    connect(tbsData, &QTabBar::currentChanged, this, &frmShiftData::tabClicked);
    // A raised flag goes back to 0 while the link can still carry the write.
    connect(&context.state, &shell::ProgramState::linkClosing, this, &frmShiftData::releaseAll);
}

// ---- controls --------------------------------------------------------------------------------

QFrame* frmShiftData::page(int tab, const QString& caption) {
    fraData[tab] = new QFrame;
    fraData[tab]->setObjectName(indexed("fraData", tab));
    fraData[tab]->setAccessibleName(caption);
    fraData[tab]->setFrameStyle(QFrame::NoFrame);
    return fraData[tab];
}

void frmShiftData::addBox(QGridLayout* grid, int box, const QString& label, int row, int column) {
    lblDescription[box] = new QLabel(label);
    lblDescription[box]->setObjectName(indexed("lblDescription", box));
    lblData[box] = valueBox(indexed("lblData", box), 110, {.pointSize = 12});
    grid->addWidget(lblDescription[box], row, column, Qt::AlignRight);
    grid->addWidget(lblData[box], row, column + 1);
}

QFrame* frmShiftData::rejectsPage() {
    QFrame* frame = page(0, "Rejects Per Pocket");
    QGridLayout* grid = pocketGrid();
    for (int pocket = 0; pocket < pocketCount; ++pocket) {
        addBox(grid, pocket, QString("#%1").arg(pocket + 1), pocket % 6, 2 * (pocket / 6));
    }
    auto* layout = new QVBoxLayout(frame);
    layout->addLayout(grid);
    layout->addWidget(fraResetRejects, 0, Qt::AlignLeft);
    layout->addStretch();
    return frame;
}

QFrame* frmShiftData::shiftPage(int tab, const QString& caption, int firstBox, QGroupBox*& totals,
                                const QString& totalsName, QGroupBox* buttons) {
    QFrame* frame = page(tab, caption);
    totals = new QGroupBox(caption);
    totals->setObjectName(totalsName);
    auto* totalsGrid = new QGridLayout(totals);
    addBox(totalsGrid, firstBox, "Total Good Cans:", 0, 0);
    addBox(totalsGrid, firstBox + 1, "Total Rejected Cans:", 1, 0);
    QGridLayout* grid = pocketGrid();
    for (int pocket = 0; pocket < pocketCount; ++pocket) {
        addBox(grid, firstBox + 2 + pocket, QString("#%1").arg(pocket + 1), pocket % 6,
               2 * (pocket / 6));
    }
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(totals, 0, Qt::AlignLeft);
    layout->addLayout(grid);
    if (buttons != nullptr) layout->addWidget(buttons, 0, Qt::AlignLeft);
    layout->addStretch();
    return frame;
}

QGroupBox* frmShiftData::buttonFrame(const QString& name, const QString& caption,
                                     QPushButton*& button, const QString& buttonName,
                                     const QString& text) {
    auto* frame = new QGroupBox(caption);
    frame->setObjectName(name);
    button = new QPushButton(text);
    button->setObjectName(buttonName);
    // The button acts on the mouse alone: its own press and click signals, which the keyboard
    // also raises, are not used.
    button->installEventFilter(this);
    (new QVBoxLayout(frame))->addWidget(button);
    return frame;
}

void frmShiftData::setControlsEnabled(bool enabled) {
    for (QWidget* w :
         {static_cast<QWidget*>(fraResetRejects), static_cast<QWidget*>(fraEndofShift),
          static_cast<QWidget*>(fraCurrentShift), static_cast<QWidget*>(fraLastShift),
          static_cast<QWidget*>(cmdResetRejects), static_cast<QWidget*>(cmdEndofShift)}) {
        w->setEnabled(enabled);
    }
    for (QWidget* w : lblDescription) w->setEnabled(enabled);
    for (QWidget* w : lblData) w->setEnabled(enabled);
}

// ---- activation and the refresh loop ---------------------------------------------------------

void frmShiftData::activate() {
    tbsData->setCurrentIndex(0);
    showTab(0);
    m_tabChanged = false;
    BoardWindow::activate();
}

void frmShiftData::enableOnline() {
    setControlsEnabled(true);
    for (QLabel* box : lblData) widgets::showNow(box, "-");
}

void frmShiftData::showOffline() {
    // The link closed: its closing wrote what it could.
    m_raised = {};
    m_held = {};
    setControlsEnabled(false);
    for (QLabel* box : lblData) widgets::showNow(box, "-");
}

void frmShiftData::offlinePass() {
    for (int box = 0; box < BoxCount; ++box) {
        widgets::showNow(lblData[box], widgets::groupedNumber(parameter(box)));
    }
}

int frmShiftData::firstPassItem() const {
    return m_firstBox;
}

int frmShiftData::lastPassItem() const {
    return m_lastBox;
}

// A click on another tab ends the pass: the next one reads that tab's boxes.
bool frmShiftData::passMayGoOn() {
    releaseOwed();
    if (!m_tabChanged) return true;
    m_tabChanged = false;
    return false;
}

bool frmShiftData::readPassItem(int box) {
    const PassRead read = readForPass(boxAddress(box));
    if (read.stop) return false;
    if (read.text.empty()) return true;
    const long long value = read.value();
    widgets::showPacedValue(lblData[box], value, [value] { return widgets::groupedNumber(value); });
    return true;
}

void frmShiftData::unload() {
    releaseAll();
    // A step below an open box holds the link: the 0 goes once that step has returned.
    if (m_raised[ResetRejects] || m_raised[EndOfShift]) {
        connect(&loop(), &widgets::ServiceLoop::stepFinished, this, &frmShiftData::releaseAll,
                Qt::SingleShotConnection);
    }
}

// ---- tabs ------------------------------------------------------------------------------------

void frmShiftData::showTab(int tab) {
    for (QFrame* frame : fraData) frame->hide();
    fraData[tab]->show();
}

void frmShiftData::tabClicked(int tab) {
    if (tab < 0) return;
    showTab(tab);
    m_tabChanged = true;
    m_firstBox = tabFirstBox[tab];
    m_lastBox = tabLastBox[tab];
}

// ---- press-and-hold buttons ------------------------------------------------------------------

// Any mouse button raises the flag and lets it go. Whatever else ends the hold (the focus
// leaves, the button is hidden or disabled, the window unloads, the program goes OFFLINE)
// writes the 0 too: no flag is ever left raised on the machine.
bool frmShiftData::eventFilter(QObject* watched, QEvent* event) {
    const Flag flag = watched == cmdResetRejects ? ResetRejects : EndOfShift;
    if (watched != cmdResetRejects && watched != cmdEndofShift) {
        return BoardWindow::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            press(flag);
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::FocusOut:
        case QEvent::Hide:
        case QEvent::EnabledChange:
        case QEvent::WindowDeactivate:
            m_held[flag] = false;
            release(flag);
            break;
        default:
            break;
    }
    return BoardWindow::eventFilter(watched, event);
}

void frmShiftData::press(Flag flag) {
    link::RSComm& link = m_context.link;
    if (m_raised[flag] || !link.OnlineMode) return;
    m_held[flag] = true;
    writeUnlessFailed(flagAddresses[flag], 1);
    m_raised[flag] = !link.CommError;
}

void frmShiftData::release(Flag flag) {
    // While another board access is under way (a box of the link is open) the link takes no
    // write: the 0 is owed, and goes at the window's next step.
    if (!m_raised[flag] || m_context.link.Busy()) return;
    m_raised[flag] = false;
    writeUnlessFailed(flagAddresses[flag], 0);
    if (flag == EndOfShift) logClosedShift();
}

// The board moved the shift into its last-shift cells on the press; by the time the button
// is let go they hold it. A log that cannot be written is told once by the log itself.
void frmShiftData::logClosedShift() {
    if (m_context.shiftLog == nullptr || m_context.link.CommError) return;
    m_context.shiftLog->logClosedShift(m_context.link);
}

// The 0 of a hold that has ended, when the link refused it then.
void frmShiftData::releaseOwed() {
    for (const Flag flag : {ResetRejects, EndOfShift}) {
        if (m_raised[flag] && !m_held[flag]) release(flag);
    }
}

void frmShiftData::releaseAll() {
    m_held = {};
    release(ResetRejects);
    release(EndOfShift);
}

}  // namespace varnox::screens
