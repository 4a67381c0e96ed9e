/*
 * Builds and keeps current the timing window's wheel page: a TimingWheelView beside a legend list
 * and a warnings list. refresh gathers each channel's ON and OFF values from the TimingChannels
 * boxes and the live rpm, position and scale factor from TimingStatus. It lays them out with
 * core::layOutTimingWheel and hands the result to the legend, the warnings and the view. It runs
 * when the online state is set, when the page is shown, and after each live read while the page is
 * visible. A box being edited contributes the value it showed before the edit, so partial text
 * never reaches the wheel.
 */
#include "TimingWheelTab.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QVBoxLayout>

#include "TimingChannels.h"
#include "TimingStatus.h"
#include "TimingWheelView.h"
#include "screens/ScreenControls.h"
#include "widgets/EntryBox.h"
#include "widgets/NumberText.h"

namespace varnox::screens {
namespace {

constexpr int swatchSize = 14;

QString channelTitle(int channel) {
    const QString name = QString::fromStdString(core::channelName(channel));
    if (channel == 0) return name + " Sync Timing";
    if (channel == 1) return name + " Marker Timing";
    return name + " Spare";
}

// What a marker in a channel's box says.
QString markerText(const QString& marker) {
    if (marker == "****") return "no single setpoint (****)";
    if (marker == "---") return "could not be read (---)";
    return "not read yet";
}

QString settingText(int channel, const core::WheelChannel& setting, const QString& marker) {
    // A channel missing either edge is described by the marker its box shows.
    if (!setting.on || !setting.off) return markerText(marker);
    if (channel == core::syncChannel) {
        // For the sync channel, both divisions at 0 means empty. For the other channels, equal ON
        // and OFF means empty: ON 90, OFF 90 gives "empty", while ON 10, OFF 200 gives "on 10, off
        // 200".
        if (*setting.on == 0 && *setting.off == 0) return "empty";
        return QString("pulses of %1 on, %2 off").arg(*setting.on).arg(*setting.off);
    }
    if (*setting.on == *setting.off) return "empty";
    return QString("on %1, off %2").arg(*setting.on).arg(*setting.off);
}

QIcon swatch(const QColor& colour) {
    QPixmap pixmap(swatchSize, swatchSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Filling one pixel in from the edge leaves a transparent border around each swatch.
    painter.fillRect(1, 1, swatchSize - 2, swatchSize - 2, colour);
    return QIcon(pixmap);
}

QListWidget* listBox(const QString& name, int rows) {
    auto* list = new QListWidget;
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setWordWrap(true);
    list->setIconSize({swatchSize, swatchSize});
    // Each row gets the font height plus 4, with 6 added for the frame. For example, a 16-pixel
    // font and 4 rows give 4 × 20 + 6 = 86.
    list->setMinimumHeight(rows * (list->fontMetrics().height() + 4) + 6);
    return list;
}

}  // namespace

TimingWheelTab::TimingWheelTab(shell::ShellContext& context, const TimingChannels& channels,
                               const TimingStatus& status, QObject* parent)
    : QObject(parent), m_context(context), m_channels(channels), m_status(status) {
    buildPage();
    connect(m_view, &TimingWheelView::channelClicked, this, &TimingWheelTab::channelChosen);
}

void TimingWheelTab::buildPage() {
    m_page = new QFrame;
    m_page->setObjectName(indexed("fraTiming", 2));
    m_page->setAccessibleName("Limit Switch Wheel");
    // The Show event is how a page that was hidden during live reads catches up, since
    // liveValuesRead skips refreshing it.
    m_page->installEventFilter(this);
    m_view = new TimingWheelView;

    auto* legendFrame = new QGroupBox("Channels");
    legendFrame->setObjectName("fraWheelLegend");
    m_legend = listBox("lstWheelLegend", core::wheelChannels);
    (new QVBoxLayout(legendFrame))->addWidget(m_legend);

    auto* warningFrame = new QGroupBox("Warnings");
    warningFrame->setObjectName("fraWheelWarnings");
    m_warnings = listBox("lstWheelWarnings", 4);
    (new QVBoxLayout(warningFrame))->addWidget(m_warnings);

    auto* side = new QVBoxLayout;
    side->addWidget(legendFrame);
    side->addWidget(warningFrame, 1);
    auto* layout = new QHBoxLayout(m_page);
    // The wheel takes three parts of the width to the side column's two.
    layout->addWidget(m_view, 3);
    layout->addLayout(side, 2);
}

void TimingWheelTab::setOnline(bool online) {
    m_online = online;
    refresh();
}

void TimingWheelTab::liveValuesRead() {
    if (m_page->isVisible()) refresh();
}

bool TimingWheelTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_page && event->type() == QEvent::Show) refresh();
    // Returning false lets the page still handle its own events.
    return false;
}

void TimingWheelTab::refresh() {
    const auto channels = shownChannels();
    const TimingStatus::LiveValues& live = m_status.liveValues();
    const int recordScale = m_context.state.CurrentSetup().ScaleFactor;
    // Online, the board's scale factor is used once read, and the record's until then. Offline,
    // the record's is always used, and there is no rpm or pointer.
    const int scale = m_online ? live.scaleFactor.value_or(recordScale) : recordScale;
    const std::optional<int> rpm = m_online ? live.rpm : std::nullopt;
    core::TimingWheel wheel = core::layOutTimingWheel(channels, scale, rpm);
    showLegend(channels);
    showWarnings(wheel, m_online);
    m_view->setWheel(std::move(wheel));
    m_view->setPointer(m_online ? live.position : std::nullopt);
}

std::optional<int> TimingWheelTab::shownValue(int boxIndex) {
    const widgets::EntryBox* box = m_channels.box(boxIndex);
    // While a box is being edited, its last value from before the edit stands in for the
    // half-typed text.
    if (!box->isEditing()) {
        // Text that is not a number, such as "-", "---" or "****", gives no value.
        const auto value = widgets::numericValue(box->text());
        m_lastShown[boxIndex] =
            value ? std::optional<int>(static_cast<int>(widgets::roundHalfEven(*value)))
                  : std::nullopt;
    }
    return m_lastShown[boxIndex];
}

std::array<core::WheelChannel, core::wheelChannels> TimingWheelTab::shownChannels() {
    std::array<core::WheelChannel, core::wheelChannels> channels{};
    for (int c = 0; c < core::wheelChannels; ++c) {
        // Channel c's ON box is c and its OFF box is c + offBoxOffset.
        channels[c] = {shownValue(c), shownValue(c + TimingChannels::offBoxOffset)};
    }
    return channels;
}

void TimingWheelTab::showLegend(
    const std::array<core::WheelChannel, core::wheelChannels>& channels) {
    // Legend items are made once, on the first refresh; later refreshes only change their text.
    if (m_legend->count() == 0) {
        for (int c = 0; c < core::wheelChannels; ++c) {
            m_legend->addItem(new QListWidgetItem(swatch(TimingWheelView::channelColour(c)), {}));
        }
    }
    for (int c = 0; c < core::wheelChannels; ++c) {
        const auto* on = m_channels.box(c);
        const auto* off = m_channels.box(c + TimingChannels::offBoxOffset);
        // The marker comes from the OFF box when the ON box holds a value, and from the ON box
        // otherwise.
        const QString marker = channels[c].on ? off->text() : on->text();
        const QString text = channelTitle(c) + ": " + settingText(c, channels[c], marker);
        QListWidgetItem* item = m_legend->item(c);
        // Text is replaced only when it differs, so refreshes after each live read leave unchanged
        // items alone.
        if (item->text() != text) item->setText(text);
    }
}

void TimingWheelTab::showWarnings(const core::TimingWheel& wheel, bool online) {
    QStringList texts;
    for (const auto& warning : wheel.warnings) texts << QString::fromStdString(warning.text);
    // With no warnings, one line says so; since the wheel has no warnings, that line gets no icon.
    if (texts.isEmpty()) texts << "No channels are on at once.";
    if (!online) {
        texts << "Windows too short for the board's scan are found ONLINE, at the speed the "
                 "board reports.";
    }
    QStringList shown;
    for (int row = 0; row < m_warnings->count(); ++row) shown << m_warnings->item(row)->text();
    // An unchanged list is not rebuilt.
    if (shown == texts) return;
    m_warnings->clear();
    const QIcon warningIcon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (int row = 0; row < texts.size(); ++row) {
        // Only the first rows, which are the wheel's own warnings, get the warning icon; the added
        // lines do not.
        const bool isWarning = row < static_cast<int>(wheel.warnings.size());
        auto* item = new QListWidgetItem(texts[row], m_warnings);
        if (isWarning) item->setIcon(warningIcon);
    }
}

}  // namespace varnox::screens
