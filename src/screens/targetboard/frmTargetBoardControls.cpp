// The controls of the target board interface window and their layout: the tab strip's four
// pages and the setting rows.
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "frmTargetBoard.h"
#include "screens/ScreenControls.h"
#include "widgets/EntryBox.h"
#include "widgets/NumberText.h"
#include "widgets/UpDownArrows.h"

namespace varnox::screens {
namespace {

using Status = core::TargetBoardStatus;

}  // namespace

// ---- controls --------------------------------------------------------------------------------

QFrame* frmTargetBoard::page(int tab, const QString& caption) {
    // The page is built without a parent, for the caller to place. Its tab index both names it and
    // sets its slot in fraTargetBoard. showTab reads all four slots, so each of tabs 0 to 3 must
    // be built before the first showTab call.
    auto* frame = new QFrame;
    frame->setObjectName(indexed("fraTargetBoard", tab));
    frame->setAccessibleName(caption);
    frame->setFrameStyle(QFrame::NoFrame);
    fraTargetBoard[tab] = frame;
    return frame;
}

// The box is stored at its index in fraDescription and also returned. A caller can hand it
// straight to a layout's constructor, then add the same box to the page layout by index.
QGroupBox* frmTargetBoard::group(int index, const QString& caption) {
    fraDescription[index] = new QGroupBox(caption);
    fraDescription[index]->setObjectName(indexed("fraDescription", index));
    return fraDescription[index];
}

QLabel* frmTargetBoard::label(const QString& name, const QString& caption) {
    auto* shown = new QLabel(caption);
    shown->setObjectName(name);
    return shown;
}

// Every code row gets a caption label. FaultSlot and CorrectiveFault get no line edit: the
// corrective text goes into one multi-line box, and the slot row has a label only.
QFrame* frmTargetBoard::faultsPage() {
    QFrame* frame = page(0, "Fault Codes / Status");
    const char* captions[CodeCount] = {
        "Current Fault:",     "Last Fault:",         "CO-CPU Slot:",
        "Corrective Action:", "Current Comm Error:", "Last Comm Error:"};
    // For i equal to Status::FaultSlot or Status::CorrectiveFault, txtTargetBoard[i] stays null,
    // so any walk over txtTargetBoard must skip those two indices.
    for (int i = 0; i < CodeCount; ++i) {
        lblTargetBoard[i] = label(indexed("lblTargetBoard", i), captions[i]);
        if (i == Status::FaultSlot || i == Status::CorrectiveFault) continue;
        txtTargetBoard[i] = new QLineEdit;
        txtTargetBoard[i]->setObjectName(indexed("txtTargetBoard", i));
        txtTargetBoard[i]->setReadOnly(true);
        txtTargetBoard[i]->setMinimumWidth(420);
    }
    txtCorrectiveAction = new QPlainTextEdit;
    // The multi-line box takes the object name that a line edit at the CorrectiveFault index would
    // have had, so a lookup by indexed name still finds it.
    txtCorrectiveAction->setObjectName(indexed("txtTargetBoard", Status::CorrectiveFault));
    txtCorrectiveAction->setReadOnly(true);
    txtCorrectiveAction->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtCorrectiveAction->setFixedHeight(80);

    auto* internal = new QVBoxLayout(group(0, "Internal Fault Code:"));
    // The literal pairs {0, 1} and {4, 5} put current and last fault, then current and last comm
    // error, in their groups. They must stay apart from Status::FaultSlot and
    // Status::CorrectiveFault, whose line edits are null.
    for (int i : {0, 1}) {
        internal->addWidget(lblTargetBoard[i]);
        internal->addWidget(txtTargetBoard[i]);
    }
    internal->addWidget(lblTargetBoard[Status::FaultSlot]);
    internal->addWidget(lblTargetBoard[Status::CorrectiveFault]);
    internal->addWidget(txtCorrectiveAction);
    auto* comm = new QVBoxLayout(group(1, "Communications Network Error Codes:"));
    for (int i : {4, 5}) {
        comm->addWidget(lblTargetBoard[i]);
        comm->addWidget(txtTargetBoard[i]);
    }
    cmdResetFaults = new QPushButton("&Reset Faults");
    cmdResetFaults->setObjectName("cmdResetFaults");
    cmdResetFaults->setEnabled(false);

    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(fraDescription[0]);
    layout->addWidget(fraDescription[1]);
    layout->addWidget(cmdResetFaults, 0, Qt::AlignLeft);
    return frame;
}

// The board group reuses the first three disk captions (name, revision, checksum), so the two
// columns line up for comparison. Every value label starts as "-".
QFrame* frmTargetBoard::identityPage() {
    QFrame* frame = page(1, "Program Ident/Revision");
    const char* diskRows[] = {"Name:", "Revision:", "Checksum:", "Target Board:", "Rev Date:"};
    auto* disk = new QGridLayout(group(2, "On Disk:"));
    for (int i = 0; i < 5; ++i) {
        lblRevIdentOnDisk[i] = label(indexed("lblRevIdentOnDisk", i), "-");
        disk->addWidget(new QLabel(diskRows[i]), i, 0, Qt::AlignRight);
        disk->addWidget(lblRevIdentOnDisk[i], i, 1);
    }
    auto* board = new QGridLayout(group(3, "In Target Board:"));
    for (int i = 0; i < 3; ++i) {
        lblRevIdentInPLC[i] = label(indexed("lblRevIdentInPLC", i), "-");
        board->addWidget(new QLabel(diskRows[i]), i, 0, Qt::AlignRight);
        board->addWidget(lblRevIdentInPLC[i], i, 1);
    }
    auto* layout = new QHBoxLayout(frame);
    layout->addWidget(fraDescription[2]);
    layout->addWidget(fraDescription[3]);
    return frame;
}

// One setting row: a caption, an entry bounded by minimum and maximum and shown with at least two
// digits, and its arrows. All three are stored at index row. cmdDefault is read here as the focus
// sink, so it must already exist when the row is built. A committed value goes straight to
// m_status.writeRow for that row.
void frmTargetBoard::addRow(int row, const QString& caption, int minimum, int maximum) {
    lblSetupDesc[row] = label(indexed("lblSetupDesc", row), caption);
    widgets::EntryBox::Settings settings;
    settings.minimum = minimum;
    settings.maximum = maximum;
    settings.rangeTitle = "Set-up" + caption;
    settings.minimumDigits = 2;
    auto* box = new widgets::EntryBox(settings, m_context.prompter);
    box->setObjectName(indexed("txtSetup", row));
    box->setFixedWidth(50);
    auto* arrows = new widgets::UpDownArrows;
    arrows->setObjectName(indexed("updSetup", row));
    box->setArrows(arrows);
    box->setFocusSink(cmdDefault);
    box->setCommit([this, row](long long value) { m_status.writeRow(row, value); });
    // The board takes whole numbers: "12.5" is no setting, however it would round.
    box->setCheck([box, minimum, maximum, title = settings.rangeTitle](long long) {
        // The check ignores the parsed value and re-reads the text. For "12.5", numericValue gives
        // 12.5 and floor gives 12, which differ, so the range message is returned. Text that does
        // not parse is refused the same way. An empty optional lets the commit go ahead.
        const auto typed = widgets::numericValue(box->text());
        std::optional<link::Message> refusal;
        if (!typed || std::floor(*typed) != *typed)
            refusal = widgets::rangeMessage(minimum, maximum, title);
        return refusal;
    });
    txtSetup[row] = box;
    updSetup[row] = arrows;
}

// Rows 0 and 1 are the two network addresses, each with its range from Status::rows. The comment
// label starts empty and wraps its text.
QFrame* frmTargetBoard::networkPage() {
    QFrame* frame = page(2, "Set Network Address");
    lblNetworkAddComment = label("lblNetworkAddComment", {});
    lblNetworkAddComment->setWordWrap(true);
    addRow(0, "Current Network Address 1:", Status::rows[0].minimum, Status::rows[0].maximum);
    addRow(1, "Current Network Address 2:", Status::rows[1].minimum, Status::rows[1].maximum);
    auto* grid = new QGridLayout;
    for (int row : {0, 1}) {
        grid->addWidget(lblSetupDesc[row], row, 0, Qt::AlignRight);
        grid->addWidget(txtSetup[row], row, 1);
        grid->addWidget(updSetup[row], row, 2);
    }
    // Stretching the unused fourth column keeps caption, entry and arrows packed to the left.
    grid->setColumnStretch(3, 1);
    auto* inner = new QVBoxLayout(group(4, "Target Board Network Address:"));
    inner->addWidget(lblNetworkAddComment);
    inner->addLayout(grid);
    (new QVBoxLayout(frame))->addWidget(fraDescription[4]);
    return frame;
}

QFrame* frmTargetBoard::clockPage() {
    // Rows 2 to RowCount-1 are the clock fields, each with captions[row - 2]. Row 2 is hours and
    // row 7 is year. captions holds six entries, so RowCount may be at most 8.
    QFrame* frame = page(3, "Set Time && Date");
    const char* captions[] = {"Hr.", "Min.", "Sec.", "Mo.", "Day", "Yr."};
    for (int row = 2; row < RowCount; ++row) {
        addRow(row, captions[row - 2], Status::rows[row].minimum, Status::rows[row].maximum);
    }
    lblTargetBoardTime = label("lblTargetBoardTime", "Target Board Time:");
    lblTargetBoardDate = label("lblTargetBoardDate", "Target Board Date:");
    lblCurrTime = label("lblCurrTime", "XX : XX : XX");
    lblCurrDate = label("lblCurrDate", "XX - XX - XX");
    cmdSetToCurrTime = new QPushButton("Set to Current &Time");
    cmdSetToCurrTime->setObjectName("cmdSetToCurrTime");
    cmdSetToCurrDate = new QPushButton("Set to Current &Date");
    cmdSetToCurrDate->setObjectName("cmdSetToCurrDate");

    auto* grid = new QGridLayout;
    const auto addClock = [&](int line, QLabel* title, int firstRow, const QString& descName,
                              const QString& desc, QLabel* current, QPushButton* set) {
        grid->addWidget(title, line, 0, 1, 3);
        for (int i = 0; i < 3; ++i) {
            auto* cell = new QVBoxLayout;
            cell->addWidget(lblSetupDesc[firstRow + i]);
            auto* entry = new QHBoxLayout;
            entry->addWidget(txtSetup[firstRow + i]);
            entry->addWidget(updSetup[firstRow + i]);
            cell->addLayout(entry);
            grid->addLayout(cell, line + 1, i);
        }
        grid->addWidget(label(descName, desc), line + 1, 3);
        grid->addWidget(current, line + 1, 4);
        grid->addWidget(set, line + 1, 5);
    };
    addClock(0, lblTargetBoardTime, 2, "lblCurrTimeDesc", "Current Time:", lblCurrTime,
             cmdSetToCurrTime);
    addClock(2, lblTargetBoardDate, 5, "lblCurrDateDesc", "Current Date:", lblCurrDate,
             cmdSetToCurrDate);
    QLabel* note = label(indexed("lblTimeDateNote", 0), "Note:");
    QFont bold = note->font();
    bold.setBold(true);
    note->setFont(bold);
    QLabel* noteText = label(indexed("lblTimeDateNote", 1),
                             "Only the T6310 Display Module and the K7116 Communications CO-CPU "
                             "board are equipped with real time clocks.");
    noteText->setWordWrap(true);
    auto* notes = new QHBoxLayout;
    notes->addWidget(note, 0, Qt::AlignTop);
    notes->addWidget(noteText, 1);
    auto* layout = new QVBoxLayout(frame);
    layout->addLayout(grid);
    layout->addLayout(notes);
    return frame;
}

void frmTargetBoard::showTab(int tab) {
    // A negative index (QTabBar reports -1 when it has no current tab) leaves the pages as they
    // are. Otherwise exactly one of the four frames is visible.
    if (tab < 0) return;
    for (int i = 0; i < int(fraTargetBoard.size()); ++i) fraTargetBoard[i]->setVisible(i == tab);
}

}  // namespace varnox::screens
