#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <bitset>
#include <cstdint>
#include <functional>

#include "core/TrafficRing.h"

namespace varnox::shell {

// The traffic ring as a table (time, kind, decoded text, bytes) without copying it: a row is
// a transaction number. The table learns of the ring's changes only when it catches up, so
// the link's path never touches the view.
class TrafficTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { TimeColumn, KindColumn, TextColumn, BytesColumn, ColumnCount };
    // The transaction's kind, for the filter.
    static constexpr int KindRole = Qt::UserRole + 1;

    using TimeText = std::function<QString(link::Duration)>;

    TrafficTableModel(const core::TrafficRing& ring, TimeText timeText, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Drops the rows the ring has let go of and, unless `frozen`, adds the new ones.
    void catchUp(bool frozen);
    // The ring was cleared: no rows.
    void reset();
    // Transactions the ring holds that are not shown yet.
    std::uint64_t unshown() const { return m_ring.nextNumber() - m_end; }

    // The transaction of a row, or null once the ring has let it go.
    const core::TrafficTransaction* transaction(int row) const;
    QString timeText(link::Duration at) const { return m_timeText(at); }

private:
    const core::TrafficRing& m_ring;
    TimeText m_timeText;
    // The transaction numbers of the first row and one past the last.
    std::uint64_t m_first;
    std::uint64_t m_end;
};

// Shows the rows of the kinds chosen.
class TrafficKindFilter : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit TrafficKindFilter(QObject* parent = nullptr);
    void setKindShown(core::TrafficKind kind, bool shown);
    bool kindShown(core::TrafficKind kind) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    std::bitset<core::trafficKindCount> m_shown;
};

}  // namespace varnox::shell
