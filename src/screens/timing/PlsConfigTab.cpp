/*
 * Builds the timing window's PLS configuration page and fills it. Two bold frames hold the values:
 * one has the channel count and PLS program, the other the speed compensation values, with a reset
 * button below them. The same ten value boxes are filled either from the board, online only, or
 * from the current set-up record. show changes only a box whose text differs. resetCommand
 * downloads the record's configuration and, once it is taken, reads the board back so the page
 * shows what the board now holds.
 */
#include "PlsConfigTab.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "TimingControls.h"
#include "core/ParameterTransfer.h"
#include "screens/ScreenControls.h"

namespace varnox::screens {
namespace {

// Indices 0 and 1 are the configuration values. From index 2 up, each index is a compensation
// channel, with channel = index - 2.
constexpr int firstCompensation = 2;

// Index 2 gives "CH00 (msec):" and index 9 gives "CH07 (msec):".
QString descriptionOf(int index) {
    if (index == 0) return "Number of PLS Channels:";
    if (index == 1) return "PLS Program:";
    return QString("CH0%1 (msec):").arg(index - firstCompensation);
}

}  // namespace

PlsConfigTab::PlsConfigTab(shell::ShellContext& context, QObject* parent)
    : QObject(parent), m_context(context) {
    m_page = new QFrame;
    m_page->setObjectName(indexed("fraTiming", 1));
    m_page->setAccessibleName("PLS Configuration");
    m_configFrame = boldFrame(indexed("fraTmg", 4), "PLS Configuration");
    m_compensationFrame = boldFrame(indexed("fraTmg", 3), "Speed Compensation");
    auto* configGrid = new QGridLayout(m_configFrame);
    auto* compensationGrid = new QGridLayout(m_compensationFrame);
    for (int i = 0; i < valueCount; ++i) {
        m_descriptions[i] = new QLabel(descriptionOf(i));
        m_descriptions[i]->setObjectName(indexed("lblCfgDescription", i));
        m_values[i] = valueBox(indexed("lblPLSCfg", i), 60);
        QGridLayout* grid = i < firstCompensation ? configGrid : compensationGrid;
        // Compensation rows restart at 0 in their own grid, so the reset button lands on row
        // valueCount - 2 = 8, just below the last channel.
        const int row = i < firstCompensation ? i : i - firstCompensation;
        grid->addWidget(m_descriptions[i], row, 0, Qt::AlignRight);
        grid->addWidget(m_values[i], row, 1);
    }
    m_reset = new QPushButton("&Reset PLS Config");
    m_reset->setObjectName("cmdResetPLSConfig");
    compensationGrid->addWidget(m_reset, valueCount - firstCompensation, 0, 1, 2);
    connect(m_reset, &QPushButton::clicked, this, &PlsConfigTab::resetCommand);

    auto* frames = new QHBoxLayout;
    frames->addWidget(m_configFrame, 0, Qt::AlignTop);
    frames->addWidget(m_compensationFrame, 0, Qt::AlignTop);
    frames->addStretch(1);
    auto* layout = new QVBoxLayout(m_page);
    layout->addLayout(frames);
    layout->addStretch(1);
}

void PlsConfigTab::setValuesEnabled(bool enabled) {
    for (int i = 0; i < valueCount; ++i) {
        m_descriptions[i]->setEnabled(enabled);
        m_values[i]->setEnabled(enabled);
    }
}

void PlsConfigTab::enableReset(bool enabled) {
    m_reset->setEnabled(enabled);
}

void PlsConfigTab::show(int index, const QString& text) {
    // Only a changed text is set, so showing the same configuration again leaves the boxes
    // untouched.
    if (m_values[index]->text() != text) m_values[index]->setText(text);
}

void PlsConfigTab::showBoardConfig() {
    link::RSComm& link = m_context.link;
    // Offline, or when the read yields no values, the boxes keep whatever they showed before.
    if (!link.OnlineMode) return;
    const auto config = link.readLimitSwitchConfig();
    if (!config.values) return;
    for (int i = 0; i < valueCount; ++i) show(i, QString::number((*config.values)[i]));
}

void PlsConfigTab::showRecordConfig() {
    const core::SetupRecord& record = m_context.state.CurrentSetup();
    show(0, QString::number(record.ChannelCount));
    show(1, QString::number(record.PlsProgram));
    // The record maps ChannelCount to index 0, PlsProgram to index 1, and Advance[0..7] to indices
    // 2 to 9.
    for (int c = 0; c < valueCount - firstCompensation; ++c) {
        show(c + firstCompensation, QString::number(record.Advance[c]));
    }
}

// No question first: the record's configuration goes to the board as it is.
void PlsConfigTab::resetCommand() {
    link::RSComm& link = m_context.link;
    // Each Retry repeats the whole attempt and rebuilds the configuration from the current record.
    // OnlineMode is checked on every pass, so a link that went offline ends the command quietly.
    for (;;) {
        const core::SetupRecord& record = m_context.state.CurrentSetup();
        const auto config = core::limitSwitchConfiguration(record);
        if (!link.OnlineMode) return;
        const bool written = link.PLSConfigDownload(config, record.ScaleFactor);
        // A comm error ends the command with the boxes as they were.
        if (link.CommError) return;
        if (written) {
            showBoardConfig();
            return;
        }
        const link::Answer again = m_context.prompter.ask(
            {"Unable to Reset PLS Configuration Parameters", "PLS Config Download",
             link::Icon::Question, link::Buttons::RetryCancel});
        if (again != link::Answer::Retry) {
            // Cancel shows "---" in all ten boxes.
            for (int i = 0; i < valueCount; ++i) show(i, "---");
            return;
        }
    }
}

}  // namespace varnox::screens
