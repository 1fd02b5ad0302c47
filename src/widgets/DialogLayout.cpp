// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/DialogLayout.h"

#include "widgets/DialogUnits.h"
#include "widgets/TextFit.h"

#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>

namespace corvane {

namespace {

// The distances a control keeps from the right and bottom edges.
int RightMargin(QSize design, const DialogLayout::Control &c)
{
    return design.width() - (c.x + c.w);
}
int BottomMargin(QSize design, const DialogLayout::Control &c)
{
    return design.height() - (c.y + c.h);
}

} // namespace

// Per control: its text's width, its width before stretching and its left
// edge unless it is stuck to the right.
struct DialogLayout::Widths {
    std::vector<int> text;
    std::vector<int> placed;
    std::vector<int> x;
    std::vector<int> after; // the index of the control it follows, or -1
    std::vector<bool> followed;
};

// Per control: the units its row grows by and the units it moves down by,
// the growth of the rows wholly above it; and the growth of all rows.
struct DialogLayout::Heights {
    std::vector<int> grow;
    std::vector<int> shift;
    int total = 0;
};

DialogLayout::DialogLayout(QSize design, std::vector<Control> controls)
    : m_design(design), m_controls(std::move(controls))
{
    // A label that a control follows on its line names it for screen
    // readers.
    for (const Control &c : m_controls) {
        // A buddy already set is kept, so of several controls that follow one label, the first in
        // the list gets it. A label following a label is passed over.
        auto *label = qobject_cast<QLabel *>(c.after);
        if (label && c.widget && !qobject_cast<QLabel *>(c.widget) && !label->buddy())
            label->setBuddy(c.widget);
    }
}

int DialogLayout::indexOf(const QWidget *widget) const
{
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        if (m_controls[i].widget == widget)
            return int(i);
    }
    return -1;
}

const DialogLayout::Control &DialogLayout::control(const QWidget *widget) const
{
    // An unknown widget gets this shared default, with no widget and no size, so callers need no
    // null check. Being static, it outlives the call.
    static const Control kNone;
    const int i = indexOf(widget);
    return i < 0 ? kNone : m_controls[std::size_t(i)];
}

DialogLayout::Widths DialogLayout::widths(const DialogUnits &du) const
{
    const std::size_t n = m_controls.size();
    Widths result{std::vector<int>(n), std::vector<int>(n), std::vector<int>(n),
                  std::vector<int>(n, -1), std::vector<bool>(n, false)};
    for (std::size_t i = 0; i < n; ++i) {
        const Control &c = m_controls[i];
        // Measured whatever the fit, because a follower keeps its gap from this text and not from
        // the placed width.
        result.text[i] = FittedWidth(du, c.widget, 0);
        switch (c.fit) {
        case Fit::None:
            result.placed[i] = (c.rule & OwnSize) ? result.text[i] : c.w;
            break;
        case Fit::Design:
        case Fit::Column:
            result.placed[i] = FittedWidth(du, c.widget, c.w);
            break;
        case Fit::Text:
            result.placed[i] = result.text[i];
            break;
        }
        // A predecessor that is not in the list gives -1, and the control is then laid out as if
        // it followed nothing.
        result.after[i] = c.after ? indexOf(c.after) : -1;
        if (result.after[i] >= 0)
            result.followed[std::size_t(result.after[i])] = true;
    }
    // Every control of a column gets the widest width: 40, 55 and 50 all become 55. Raising them
    // in place is harmless, as no value exceeds the column's maximum. Column 0 forms a group here
    // as well, though it shares no left edge below.
    for (std::size_t i = 0; i < n; ++i) {
        if (m_controls[i].fit != Fit::Column)
            continue;
        for (std::size_t j = 0; j < n; ++j) {
            if (m_controls[j].fit == Fit::Column && m_controls[j].column == m_controls[i].column)
                result.placed[i] = std::max(result.placed[i], result.placed[j]);
        }
    }

    // A control moved along moves its followers and its column; a few
    // rounds settle any chain a window has.
    for (std::size_t i = 0; i < n; ++i)
        result.x[i] = m_controls[i].x;
    // Ends at the first round that changes nothing. The bound also ends it if controls follow each
    // other in a circle.
    for (std::size_t round = 0; round <= n; ++round) {
        std::vector<int> x = result.x;
        for (std::size_t i = 0; i < n; ++i) {
            const Control &c = m_controls[i];
            const int p = result.after[i];
            if (p < 0 || (c.rule & StickRight))
                continue;
            const auto before = std::size_t(p);
            // The larger of two positions: the design distance from the predecessor, or clear of
            // its text. With a label at 10 whose text is 58 wide, a follower designed at 60 and a
            // gap of 4, that is max(60, 72) = 72.
            x[i] = std::max(c.x + x[before] - m_controls[before].x,
                            x[before] + result.text[before] + c.gap);
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (m_controls[i].column == 0)
                continue;
            // Starting from 0, a column only ever moves right, by the largest shift among its
            // members. If one of two controls at 60 is pushed to 72, both go to 72.
            int shift = 0;
            for (std::size_t j = 0; j < n; ++j) {
                if (m_controls[j].column == m_controls[i].column)
                    shift = std::max(shift, x[j] - m_controls[j].x);
            }
            x[i] = m_controls[i].x + shift;
        }
        if (x == result.x)
            break;
        result.x = std::move(x);
    }
    return result;
}

// A row is the controls of one design top that neither stretch nor stick
// to the bottom; the controls stuck to the bottom follow the window's
// height, which grows by every row's growth.
DialogLayout::Heights DialogLayout::heights(const DialogUnits &du) const
{
    constexpr unsigned kFollowsHeight = StretchHeight | StickBottom;
    const std::size_t n = m_controls.size();
    Heights result{std::vector<int>(n, 0), std::vector<int>(n, 0), 0};
    struct Row {
        int growth = 0;
        int bottom = 0;
    };
    std::map<int, Row> rows;
    for (const Control &c : m_controls) {
        if (c.rule & kFollowsHeight)
            continue;
        Row &row = rows[c.y];
        // A row never shrinks, as its growth starts at 0. A box designed 12 high that needs 15
        // makes the growth 3, which every control of the row then gets.
        row.growth = std::max(row.growth, FittedHeight(du, c.widget, c.h) - c.h);
        row.bottom = std::max(row.bottom, c.y + c.h);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const Control &c = m_controls[i];
        if (c.rule & StickBottom)
            continue;
        // The row exists already: the first loop made one for every control that gets here.
        if (!(c.rule & StretchHeight))
            result.grow[i] = rows[c.y].growth;
        for (const auto &[y, row] : rows) {
            // Compared in design units, before any growth. A row from 10 to 22 that grows by 3
            // moves a control at 26 down by 3, but not one at 20 beside it.
            if (row.bottom <= c.y)
                result.shift[i] += row.growth;
        }
    }
    for (const auto &[y, row] : rows)
        result.total += row.growth;
    return result;
}

int DialogLayout::needed(const DialogUnits &du, bool designed) const
{
    const Widths widths = this->widths(du);
    int width = 0;
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        const Control &c = m_controls[i];
        const int margin = RightMargin(m_design, c);
        const int p = widths.after[i];
        // Both widths have to fit side by side. A predecessor at 10 that is 50 wide, a gap of 6,
        // an own width of 40 and a margin of 7 need 113 units.
        if (c.rule & StickRight) {
            const auto before = std::size_t(p);
            if (p >= 0 && !(m_controls[before].rule & StretchWidth))
                width = std::max(width, widths.x[before] + widths.placed[before] + c.gap +
                                            widths.placed[i] + margin);
        } else if (widths.followed[i]) {
            continue;
        } else if (c.rule & StretchWidth) {
            // The fitted size keeps the placed width. For the minimum, a stretching control may
            // shrink to its text, or to nothing if it has no fit.
            const int least = designed ? widths.placed[i] : c.fit == Fit::None ? 0 : widths.text[i];
            width = std::max(width, widths.x[i] + least + margin);
        } else {
            width = std::max(width, widths.x[i] + widths.placed[i] + margin);
        }
    }
    return width;
}

QSize DialogLayout::fittedSize(const DialogUnits &du) const
{
    // The width takes the larger of design and need, while the height always adds the rows' growth
    // to the design.
    return QSize(std::max(m_design.width(), needed(du, true)),
                 m_design.height() + heights(du).total);
}

int DialogLayout::minimumWidth(const DialogUnits &du) const
{
    return needed(du, false);
}

std::vector<QRect> DialogLayout::unitsAt(const DialogUnits &du, QSize size) const
{
    const Widths widths = this->widths(du);
    const Heights heights = this->heights(du);
    const std::size_t n = m_controls.size();
    std::vector<QRect> rects(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Control &c = m_controls[i];
        int x = widths.x[i];
        int w = widths.placed[i];
        int y = c.y + heights.shift[i];
        int h = c.h + heights.grow[i];
        // The margin comes from the design width, so the right edge stays put and a wider text
        // moves the left one. In a window of 200 with a margin of 7, a width of 50 starts at 143.
        if (c.rule & StickRight)
            x = size.width() - RightMargin(m_design, c) - w;
        if (c.rule & StickBottom)
            y = size.height() - BottomMargin(m_design, c) - h;
        // Set after y, which already includes the shift of the rows above. The control gives up
        // that much height, and its bottom margin stays.
        if (c.rule & StretchHeight)
            h = size.height() - BottomMargin(m_design, c) - y;
        rects[i] = QRect(x, y, w, h);
    }
    // A second pass, because a stretching control may end at a stuck follower that comes later in
    // the list and needs its final x. With that follower at 143 and a gap of 4, a box at 10 ends
    // at 139 and is 129 wide.
    for (std::size_t i = 0; i < n; ++i) {
        const Control &c = m_controls[i];
        if (!(c.rule & StretchWidth))
            continue;
        int right = size.width() - RightMargin(m_design, c);
        for (std::size_t j = 0; j < n; ++j) {
            if (widths.after[j] == int(i) && (m_controls[j].rule & StickRight))
                right = rects[j].x() - m_controls[j].gap;
        }
        rects[i].setWidth(right - rects[i].x());
    }
    return rects;
}

void DialogLayout::place(const DialogUnits &du, QSize size) const
{
    const std::vector<QRect> rects = unitsAt(du, size);
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        QWidget *widget = m_controls[i].widget;
        if (!widget)
            continue;
        // For a control in its own size only the position is taken from the rectangle; adjustSize
        // decides the width and height.
        if (!(m_controls[i].rule & OwnSize)) {
            du.place(widget, rects[i].x(), rects[i].y(), rects[i].width(), rects[i].height());
            continue;
        }
        // Measured like DialogUnits::place: in the parent's font.
        const QWidget *parent = widget->parentWidget();
        const DialogUnits units(parent ? parent->font() : widget->font());
        widget->adjustSize();
        widget->move(units.toPixelsX(rects[i].x()), units.toPixelsY(rects[i].y()));
    }
}

} // namespace corvane
