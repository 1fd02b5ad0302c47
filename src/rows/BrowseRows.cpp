// SPDX-License-Identifier: GPL-3.0-or-later
#include "rows/BrowseRows.h"

#include "format/PdbFormat.h"
#include "format/TextOrder.h"
#include "platform/AnsiCodec.h"
#include "store/Work.h"

#include <algorithm>

namespace corvane {

// Reads the store's records into rows cut for the list, sorts them by either field and serves them
// as a table model. SortedRecords keeps one list of every record in Field 1 order, marked with the
// store and its change count, and hands out copies by category or the list itself. BrowseRows
// shows either rows of its own or such a shared list. Sorting, inserting and removing leave it
// with rows of its own, so that a list held by others is never changed.
static_assert(kCategoryAll == Work::kAllCategories);

BrowseRow MakeBrowseRow(std::string_view field1, std::string_view field2, std::uint8_t catNr,
                        std::int64_t position)
{
    // Text past the width is lost to the row, so two records that differ only after it sort as
    // equal.
    return BrowseRow{std::string(field1.substr(0, kBrowseTextWidth)),
                     std::string(field2.substr(0, kBrowseTextWidth)), catNr, position};
}

bool BrowseRowLess(const BrowseRow &a, const BrowseRow &b, int sortOrder)
{
    const bool byField2 = sortOrder == kSortByField2;
    const int first = CompareText(byField2 ? a.field2 : a.field1, byField2 ? b.field2 : b.field1);
    if (first != 0)
        return first < 0;
    // Rows equal in both fields are less in neither direction, as the standard algorithms require.
    return CompareText(byField2 ? a.field1 : a.field2, byField2 ? b.field1 : b.field2) < 0;
}

namespace {

// The first eight bytes of a text as one number, so that most comparisons
// are one comparison of numbers; texts whose heads are equal are compared
// whole.
std::uint64_t Head(std::string_view text)
{
    std::uint64_t head = 0;
    // A short text is filled up with zeros: "AB" gives 0x4142000000000000, below "ABC" with
    // 0x4142430000000000. Without the cast to unsigned, a byte above 0x7F could be sign-extended
    // and overwrite the bytes before it.
    for (std::size_t i = 0; i < 8; ++i)
        head = (head << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
    return head;
}

// The rows' indexes in sorted order. The keys are cut once instead of at
// every comparison, and the index breaks ties, which makes the quicker
// unstable sort give the stable order.
std::vector<int> SortedOrder(const std::vector<BrowseRow> &rows, int sortOrder)
{
    struct Key {
        std::uint64_t head;
        // The views look into the strings of the rows, so the rows must not move or change until
        // the sort is done.
        std::string_view first;
        std::string_view second;
        int row;
    };
    const bool byField2 = sortOrder == kSortByField2;
    std::vector<Key> keys;
    keys.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const BrowseRow &row = rows[i];
        // Cut before the head is taken: "AB" and "AB" with a blank after it would otherwise get
        // different heads and never reach the whole comparison.
        const std::string_view first = WithoutTrailingBlanks(byField2 ? row.field2 : row.field1);
        keys.push_back({Head(first), first,
                        WithoutTrailingBlanks(byField2 ? row.field1 : row.field2), int(i)});
    }
    std::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        // The head decides before CompareCutText is asked, so its order by unsigned bytes must
        // agree with that function's order.
        if (a.head != b.head)
            return a.head < b.head;
        if (const int first = CompareCutText(a.first, b.first); first != 0)
            return first < 0;
        if (const int second = CompareCutText(a.second, b.second); second != 0)
            return second < 0;
        return a.row < b.row;
    });
    // Place i holds the old index of the row that belongs there: the texts C, A, B give 1, 2, 0.
    std::vector<int> order;
    order.reserve(keys.size());
    for (const Key &key : keys)
        order.push_back(key.row);
    return order;
}

} // namespace

void SortBrowseRows(std::vector<BrowseRow> &rows, int sortOrder)
{
    // The order is complete before the first row is moved, because the sort keys look into the
    // rows' strings.
    const std::vector<int> order = SortedOrder(rows, sortOrder);
    std::vector<BrowseRow> sorted;
    sorted.reserve(rows.size());
    for (const int row : order)
        sorted.push_back(std::move(rows[std::size_t(row)]));
    rows = std::move(sorted);
}

bool ReadBrowseRows(Work &work, std::uint8_t catNr, std::vector<BrowseRow> *rows)
{
    rows->clear();
    // When no batch could be begun, the read goes ahead without one, and then there is none to end
    // here.
    const bool batch = work.beginBatch();
    const bool read = work.readRows(catNr, [rows](std::int64_t position, std::uint8_t cat,
                                                  std::string_view f1, std::string_view f2) {
        rows->push_back(MakeBrowseRow(f1, f2, cat, position));
    });
    if (batch)
        work.endBatch();
    return read;
}

bool SortedRecords::rowsOf(Work &work, std::uint8_t catNr, std::vector<BrowseRow> *rows)
{
    if (!holds(work)) {
        // The old rows go before the read, so that after a failure holds() is false and the next
        // call reads again.
        m_work = nullptr;
        m_rows.reset();
        // Taken before the read: should the count move while reading, the kept rows no longer pass
        // as current.
        const std::uint64_t changes = work.changes();
        std::vector<BrowseRow> all;
        if (!ReadBrowseRows(work, kCategoryAll, &all)) {
            // What a read of the category itself gives, as it always did.
            ReadBrowseRows(work, catNr, rows);
            SortBrowseRows(*rows, kSortByField1);
            return false;
        }
        SortBrowseRows(all, kSortByField1);
        m_rows = std::make_shared<const std::vector<BrowseRow>>(std::move(all));
        m_work = &work;
        m_changes = changes;
    }
    rows->clear();
    if (catNr == kCategoryAll) {
        *rows = *m_rows;
        return true;
    }
    for (const BrowseRow &row : *m_rows) {
        if (row.catNr == catNr)
            rows->push_back(row);
    }
    return true;
}

std::shared_ptr<const std::vector<BrowseRow>> SortedRecords::allRows(Work &work)
{
    if (!holds(work)) {
        // The call is made to fill m_rows; the copy it also gives is dropped.
        std::vector<BrowseRow> unused;
        if (!rowsOf(work, kCategoryAll, &unused))
            return nullptr;
    }
    return m_rows;
}

bool SortedRecords::holds(const Work &work) const
{
    // The store's address is only compared, never followed, so a kept pointer does no harm after
    // its store is gone.
    return m_work == &work && m_changes == work.changes();
}

void SortedRecords::keep(const Work &work, std::vector<BrowseRow> all)
{
    SortBrowseRows(all, kSortByField1);
    m_rows = std::make_shared<const std::vector<BrowseRow>>(std::move(all));
    m_work = &work;
    // The count is that of this moment, so the rows must already include the latest change.
    m_changes = work.changes();
}

BrowseRows::BrowseRows(QObject *parent) : QAbstractTableModel(parent) {}

int BrowseRows::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : size();
}

int BrowseRows::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant BrowseRows::data(const QModelIndex &index, int role) const
{
    // An index the rows do not hold (none, or another model's) gets nothing,
    // as from Qt's own models: checkIndex would log a warning for each.
    if (role != Qt::DisplayRole || !index.isValid() || index.model() != this ||
        index.row() >= size() || index.column() >= 2)
        return {};
    const BrowseRow &row = at(index.row());
    return FromAnsi(index.column() == 0 ? row.field1 : row.field2);
}

QVariant BrowseRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section > 1)
        return {};
    if (role == Qt::DisplayRole)
        return m_headers[section];
    // A screen reader reads each field with its column's name, also where
    // the database has no label for it.
    if (role == Qt::AccessibleTextRole && m_headers[section].trimmed().isEmpty())
        return section == 0 ? QStringLiteral("Field 1") : QStringLiteral("Field 2");
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

void BrowseRows::setHeaders(const QString &field1, const QString &field2)
{
    m_headers[0] = field1;
    m_headers[1] = field2;
    emit headerDataChanged(Qt::Horizontal, 0, 1);
}

void BrowseRows::showTextsAgain()
{
    // The view asks again for the rows it shows and no others.
    if (size() > 0)
        emit dataChanged(index(0, 0), index(size() - 1, 1), {Qt::DisplayRole});
}

void BrowseRows::setRows(std::vector<BrowseRow> rows)
{
    beginResetModel();
    // rows() prefers the shared list, so the new rows would stay hidden if it were kept.
    m_shared.reset();
    m_rows = std::move(rows);
    endResetModel();
}

void BrowseRows::shareRows(std::shared_ptr<const std::vector<BrowseRow>> rows)
{
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    // A null list, as allRows gives when the store failed, is shown as no rows.
    m_shared = rows ? std::move(rows) : std::make_shared<const std::vector<BrowseRow>>();
    endResetModel();
}

std::vector<BrowseRow> &BrowseRows::own()
{
    // The copy is made at the first change only. It ends what at() and rows() gave before, as
    // those references led into the shared list.
    if (m_shared) {
        m_rows = *m_shared;
        m_shared.reset();
    }
    return m_rows;
}

void BrowseRows::sortRows(int sortOrder)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Rows held by others too are copied into their new order at once.
    const std::vector<BrowseRow> &from = rows();
    const std::vector<int> order = SortedOrder(from, sortOrder);
    std::vector<BrowseRow> sorted;
    sorted.reserve(from.size());
    // The reverse of the order, from old row to new: the order 1, 2, 0 gives 2, 0, 1.
    std::vector<int> newRow(from.size());
    const bool shared = m_shared != nullptr;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto row = std::size_t(order[i]);
        newRow[row] = int(i);
        if (shared)
            sorted.push_back(from[row]);
        else
            sorted.push_back(std::move(m_rows[row]));
    }
    // Let go only after the loop, which reads from this list when it is shared.
    m_shared.reset();
    m_rows = std::move(sorted);
    // Asked for after layoutAboutToBeChanged, since views and selections may make their persistent
    // indexes in answer to that signal.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after.push_back(this->index(newRow[std::size_t(index.row())], index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int BrowseRows::insertSorted(BrowseRow row, int sortOrder)
{
    own();
    // The rows must already be in this sort order. The search comes after own(), which may replace
    // the whole list and with it any iterator.
    const auto at = std::upper_bound(m_rows.begin(), m_rows.end(), row,
                                     [sortOrder](const BrowseRow &a, const BrowseRow &b) {
                                         return BrowseRowLess(a, b, sortOrder);
                                     });
    const int index = int(at - m_rows.begin());
    beginInsertRows({}, index, index);
    m_rows.insert(at, std::move(row));
    endInsertRows();
    return index;
}

void BrowseRows::removeAt(int row)
{
    if (row < 0 || row >= size())
        return;
    own();
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

} // namespace corvane
