// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

class Work;

// One shown record: its two fields as the list shows them (at most 120
// characters each), its category and its position in the working store.
struct BrowseRow {
    std::string field1;
    std::string field2;
    std::uint8_t catNr = 0;
    std::int64_t position = 0;
};

// The browser's filters beside the categories' own codes: every record, and
// the entry that opens the category editor.
inline constexpr std::uint8_t kCategoryAll = 0;
inline constexpr std::uint8_t kCategoryEditEntry = 99;

enum SortOrder : int { kSortByField1 = 1, kSortByField2 = 2 };

inline constexpr std::size_t kBrowseTextWidth = 120;

BrowseRow MakeBrowseRow(std::string_view field1, std::string_view field2, std::uint8_t catNr,
                        std::int64_t position);

// Field 1 then Field 2, or the other way round, in the text order.
bool BrowseRowLess(const BrowseRow &a, const BrowseRow &b, int sortOrder);
void SortBrowseRows(std::vector<BrowseRow> &rows, int sortOrder); // stable

// The records of one category (0: all) in storage order, read in one pass
// in batch mode. False when the store failed; rows then holds what was read.
bool ReadBrowseRows(Work &work, std::uint8_t catNr, std::vector<BrowseRow> *rows);

// Every record's row sorted by Field 1, kept until the store changes. The
// rows of one category, taken from them in their order, are what a read of
// that category and a stable sort by Field 1 give, without either.
class SortedRecords {
public:
    // False when the store failed; rows then holds what a read gave.
    bool rowsOf(Work &work, std::uint8_t catNr, std::vector<BrowseRow> *rows);
    // Every record's row, as rowsOf gives them for every category, shared
    // instead of copied; null when the store failed.
    std::shared_ptr<const std::vector<BrowseRow>> allRows(Work &work);
    // Every record's row as the store holds it now, taken instead of a read.
    void keep(const Work &work, std::vector<BrowseRow> all);
    bool holds(const Work &work) const;

private:
    std::shared_ptr<const std::vector<BrowseRow>> m_rows;
    const Work *m_work = nullptr;
    std::uint64_t m_changes = 0;
};

// The rows behind the record browser's list, in the order shown.
class BrowseRows : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit BrowseRows(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void setHeaders(const QString &field1, const QString &field2);
    void setRows(std::vector<BrowseRow> rows);
    // Rows that others hold too, copied only when they change here.
    void shareRows(std::shared_ptr<const std::vector<BrowseRow>> rows);
    // Sorts again; the selection and the current row follow their records.
    void sortRows(int sortOrder);
    // At its sorted place, after rows that sort equal to it; returns the row.
    int insertSorted(BrowseRow row, int sortOrder);
    void removeAt(int row);
    // The texts are shown again, as after a change of the code page; the
    // rows, their order and the selection stay.
    void showTextsAgain();

    const BrowseRow &at(int row) const { return rows()[std::size_t(row)]; }
    int size() const { return int(rows().size()); }
    const std::vector<BrowseRow> &rows() const { return m_shared ? *m_shared : m_rows; }
    // The filter the rows are of, by its name in the file's bytes: "All", a
    // category's or "Unfiled"; the print's heading.
    void setFilterName(std::string name) { m_filterName = std::move(name); }
    const std::string &filterName() const { return m_filterName; }

private:
    std::vector<BrowseRow> &own();

    std::vector<BrowseRow> m_rows; // unless m_shared holds them
    std::shared_ptr<const std::vector<BrowseRow>> m_shared;
    std::string m_filterName;
    QString m_headers[2];
};

} // namespace corvane
