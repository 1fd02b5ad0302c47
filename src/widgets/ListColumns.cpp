// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ListColumns.h"

#include "widgets/DialogUnits.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeView>

#include <algorithm>
#include <cstdlib>

namespace corvane {

namespace {

// How near a column's right border the pointer must be to take it.
constexpr int kGrip = 3;

// Watches the mouse on the list's viewport and resizes the column whose right border was pressed.
// m_column holds the state: -1 when idle, else the column held from press to release. Events that
// belong to a drag return true and do not reach the list; the others pass through.
class BorderDrag : public QObject {
public:
    explicit BorderDrag(QTreeView *list) : QObject(list), m_list(list), m_viewport(list->viewport())
    {
    }

protected:
    // The list is touched for mouse events only: other events reach the
    // viewport while the list is being destroyed.
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove: {
            const int x = static_cast<QMouseEvent *>(event)->position().toPoint().x();
            if (m_column >= 0) {
                QHeaderView *header = m_list->header();
                const int left = header->sectionViewportPosition(m_column);
                // Adding m_grabbed keeps the border as far from the pointer as it was at the
                // press. Pressed 2 pixels left of the border, with the column's left at 100 and
                // the pointer now at 158, the width becomes 158 + 2 - 100 = 60. The header's
                // minimum stops it from shrinking to nothing or below.
                header->resizeSection(m_column,
                                      std::max(header->minimumSectionSize(), x + m_grabbed - left));
                return true;
            }
            if (borderAt(x) >= 0)
                m_viewport->setCursor(Qt::SplitHCursor);
            else
                m_viewport->unsetCursor();
            return false;
        }
        case QEvent::MouseButtonPress:
        // A quick second press arrives as a double click instead, so it must be able to start a
        // drag too.
        case QEvent::MouseButtonDblClick: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton)
                return false;
            const int x = mouse->position().toPoint().x();
            m_column = borderAt(x);
            if (m_column < 0)
                return false;
            const QHeaderView *header = m_list->header();
            m_grabbed =
                header->sectionViewportPosition(m_column) + header->sectionSize(m_column) - x;
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (m_column < 0)
                return false;
            m_column = -1;
            return true;
        default:
            return false;
        }
    }

private:
    // Returns the first column by logical index whose border is in reach, or -1. With kGrip at 3,
    // a border at 80 is taken from 77 to 83. Hidden columns have no border to take.
    int borderAt(int x) const
    {
        const QHeaderView *header = m_list->header();
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            const int right = header->sectionViewportPosition(column) + header->sectionSize(column);
            if (std::abs(x - right) <= kGrip)
                return column;
        }
        return -1;
    }

    QTreeView *m_list;
    QWidget *m_viewport;
    int m_column = -1; // the column being sized
    int m_grabbed = 0; // from the pointer to the border it took
};

} // namespace

ListColumns::ListColumns(QTreeView *list) : QStyledItemDelegate(list), m_list(list)
{
    // A view does not own its delegate; the list deletes this one because it is also its QObject
    // parent.
    list->setItemDelegate(this);
}

void ListColumns::paint(QPainter *painter, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();

    // The style puts its own margin before the text; the cell is drawn that
    // much to the left, inside its own rectangle, so that one unit remains.
    const QWidget *window = m_list->parentWidget() ? m_list->parentWidget() : m_list;
    const int indent = DialogUnits(window->font()).toPixelsX(1);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    painter->save();
    painter->setClipRect(option.rect);
    // The panel is drawn while item.rect is still the whole cell, so the background reaches the
    // left edge even where the indent is larger than the margin.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);
    // With an indent of 2 and a margin of 3 the rectangle starts 1 pixel left of the cell, and the
    // text then begins 2 pixels inside it. The clip keeps that extra pixel off the neighbouring
    // column.
    item.rect.setLeft(option.rect.left() + indent - margin);
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    painter->restore();

    const QColor line =
        QColor::fromRgba(QRgb(style->styleHint(QStyle::SH_Table_GridLineColor, &option, widget)));
    painter->save();
    // A grid colour with zero alpha would leave the line unseen, so the palette's Mid is used
    // instead.
    painter->setPen(line.isValid() && line.alpha() ? line : option.palette.color(QPalette::Mid));
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->restore();
}

void ListColumns::LetBordersBeDragged(QTreeView *list)
{
    // Without tracking, Qt sends moves only while a button is held, and the cursor could not
    // change over a border.
    list->viewport()->setMouseTracking(true);
    list->viewport()->installEventFilter(new BorderDrag(list));
}

} // namespace corvane
