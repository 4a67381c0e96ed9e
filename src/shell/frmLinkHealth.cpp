/*
 * Shows the link's health as one caption and value label pair per row that core::healthRows
 * yields, and keeps the value labels in m_values by row key. Each refresh asks the source for a
 * report and writes each row's value into the label with the same key. The timer repeats the
 * refresh every second, but only between show and hide. Reset clears the source's counts and
 * refreshes at once.
 */
#include "frmLinkHealth.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/WindowPlacement.h"

namespace varnox::shell {
namespace {

constexpr int refreshIntervalMs = 1000;
constexpr int valueWidth = 420;
// Key of the row whose value label also takes the indicator's colour.
const char* const stateKey = "LinkState";

}  // namespace

frmLinkHealth::frmLinkHealth(LinkHealthSource& source, QWidget* parent)
    : QDialog(parent), m_source(source) {
    setObjectName("frmLinkHealth");
    setWindowTitle("Link Health");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    buildControls();
    // The dialog is sized to its laid-out controls first, so that it is centred at its real size.
    adjustSize();
    widgets::CenterForm(this);
    tmrLinkHealth = new QTimer(this);
    tmrLinkHealth->setObjectName("tmrLinkHealth");
    tmrLinkHealth->setInterval(refreshIntervalMs);
    connect(tmrLinkHealth, &QTimer::timeout, this, &frmLinkHealth::refresh);
}

void frmLinkHealth::buildControls() {
    auto* grid = new QGridLayout;
    int row = 0;
    // An empty report is used here only to learn each row's key and caption; refresh later matches
    // values by these keys.
    for (const core::HealthRow& health : core::healthRows({})) {
        auto* caption = new QLabel(QString(health.caption) + ":", this);
        auto* value = new QLabel(this);
        value->setObjectName(QString("lbl") + health.key);
        value->setMinimumWidth(valueWidth);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(caption, row, 0, Qt::AlignRight);
        grid->addWidget(value, row, 1);
        m_values[health.key] = value;
        ++row;
    }
    cmdReset = new QPushButton("&Reset", this);
    cmdReset->setObjectName("cmdReset");
    cmdReset->setToolTip("Start the counts again from zero");
    connect(cmdReset, &QPushButton::clicked, this, &frmLinkHealth::reset);
    cmdClose = new QPushButton("&Close", this);
    cmdClose->setObjectName("cmdClose");
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdReset);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Holds the dialog at the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmLinkHealth::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Refreshes before starting the timer, so the values are current as soon as the window opens
    // rather than a second later.
    refresh();
    tmrLinkHealth->start();
}

void frmLinkHealth::hideEvent(QHideEvent* event) {
    tmrLinkHealth->stop();
    QDialog::hideEvent(event);
}

void frmLinkHealth::refresh() {
    const core::LinkHealthReport report = m_source.look();
    for (const core::HealthRow& row : core::healthRows(report)) {
        const auto found = m_values.find(row.key);
        // A row whose key has no label is skipped.
        if (found != m_values.end()) found->second->setText(QString::fromStdString(row.value));
    }
    // m_shownIndicator starts empty, so the first refresh always sets the style; after that it is
    // set again only when the indicator changes.
    if (m_shownIndicator != report.indicator) {
        m_shownIndicator = report.indicator;
        m_values[stateKey]->setStyleSheet("QLabel { color: " + indicatorColour(report.indicator) +
                                          "; font-weight: bold; }");
    }
    emit refreshed();
}

void frmLinkHealth::reset() {
    m_source.reset();
    refresh();
}

}  // namespace varnox::shell
