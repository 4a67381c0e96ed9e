/*
 * Shows a stretch of the traffic ring as table rows, each row one transaction number from m_first
 * up to m_end. The model starts empty at the ring's next number and reads transactions from the
 * ring on demand. catchUp moves it forward, dropping rows at the front and, unless frozen, adding
 * rows at the end. TrafficKindFilter sits on top and hides rows by kind, using KindRole.
 */
#include "TrafficTableModel.h"

#include "core/TrafficText.h"

namespace varnox::shell {

// First and end both start at the ring's next number, so the table opens with no rows and never
// shows earlier traffic.
TrafficTableModel::TrafficTableModel(const core::TrafficRing& ring, TimeText timeText,
                                     QObject* parent)
    : QAbstractTableModel(parent),
      m_ring(ring),
      m_timeText(std::move(timeText)),
      m_first(ring.nextNumber()),
      m_end(ring.nextNumber()) {}

int TrafficTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_end - m_first);
}

int TrafficTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

const core::TrafficTransaction* TrafficTableModel::transaction(int row) const {
    if (row < 0) return nullptr;
    // The ring lookup can fail for a row whose transaction has already been dropped; data() then
    // returns an empty value.
    return m_ring.find(m_first + static_cast<std::uint64_t>(row));
}

QVariant TrafficTableModel::data(const QModelIndex& index, int role) const {
    const core::TrafficTransaction* transaction = this->transaction(index.row());
    if (transaction == nullptr) return {};
    // KindRole is answered for any column, so the filter can read it from column 0.
    if (role == KindRole) return static_cast<int>(transaction->kind);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    switch (index.column()) {
        case TimeColumn:
            return m_timeText(transaction->at);
        case KindColumn:
            return QString::fromLatin1(
                core::trafficKindName(transaction->kind).data(),
                static_cast<int>(core::trafficKindName(transaction->kind).size()));
        case TextColumn:
            return QString::fromStdString(transaction->text);
        case BytesColumn:
            return QString::fromStdString(core::trafficHex(*transaction));
    }
    return {};
}

QVariant TrafficTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const captions[] = {"Time", "Kind", "Transaction", "Bytes"};
    // Sections outside the four columns get an invalid value.
    return section >= 0 && section < ColumnCount ? QString(captions[section]) : QVariant();
}

void TrafficTableModel::catchUp(bool frozen) {
    const std::uint64_t first = m_ring.firstNumber();
    // Example: rows 100..149 with the ring now starting at 120 removes 20 rows and sets m_first to
    // 120; a ring start of 200 removes all 50 rows, and the next step jumps both bounds to 200.
    if (first > m_first && m_end > m_first) {
        const std::uint64_t gone = std::min(first, m_end) - m_first;
        beginRemoveRows({}, 0, static_cast<int>(gone) - 1);
        m_first += gone;
        endRemoveRows();
    }
    // Nothing shown is left: the shown stretch starts where the ring does.
    if (m_first == m_end && m_first < first) m_first = m_end = first;
    const std::uint64_t end = m_ring.nextNumber();
    // While frozen, dropped rows still go but no new rows are added; unshown() counts the ones
    // held back.
    if (frozen || end == m_end) return;
    // Example: m_first 120, m_end 150 and ring end 160 insert rows 30 to 39.
    beginInsertRows({}, rowCount(), static_cast<int>(end - m_first) - 1);
    m_end = end;
    endInsertRows();
}

void TrafficTableModel::reset() {
    beginResetModel();
    // Restarting at the ring's next number keeps anything from before the clear from reappearing.
    m_first = m_end = m_ring.nextNumber();
    endResetModel();
}

TrafficKindFilter::TrafficKindFilter(QObject* parent) : QSortFilterProxyModel(parent) {
    // Every kind is shown until setKindShown turns one off.
    m_shown.set();
}

void TrafficKindFilter::setKindShown(core::TrafficKind kind, bool shown) {
    m_shown.set(static_cast<std::size_t>(kind), shown);
    // Reruns filterAcceptsRow over the source rows with the new set of kinds.
    invalidateRowsFilter();
}

bool TrafficKindFilter::kindShown(core::TrafficKind kind) const {
    return m_shown.test(static_cast<std::size_t>(kind));
}

bool TrafficKindFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const QVariant kind =
        sourceModel()->index(sourceRow, 0, sourceParent).data(TrafficTableModel::KindRole);
    // A row with no kind, because its transaction is gone, stays visible.
    return !kind.isValid() || m_shown.test(static_cast<std::size_t>(kind.toInt()));
}

}  // namespace varnox::shell
