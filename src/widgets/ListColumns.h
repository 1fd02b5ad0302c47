// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStyledItemDelegate>

class QTreeView;

namespace corvane {

// Draws a list's cells left-aligned with an indent of one dialog unit of the
// window's font and a line on each column's right border, as in the body
// of a list with columns rather than only in its header.
class ListColumns : public QStyledItemDelegate {
public:
    explicit ListColumns(QTreeView *list);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // Lets the user drag a column's right border in the list's body; for a
    // list whose header is hidden.
    static void LetBordersBeDragged(QTreeView *list);

private:
    QTreeView *m_list;
};

} // namespace corvane
