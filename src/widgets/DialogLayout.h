// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

#include <vector>

class QWidget;

namespace corvane {

class DialogUnits;

// A window's controls, each stated once in dialog units at the window's
// design size, with what it does as the window grows and where the
// desktop's font makes its text wider than the design's.
class DialogLayout {
public:
    // How a control follows the window's right and bottom edges.
    enum Rule : unsigned {
        Fixed = 0,
        StickRight = 1,    // keeps its distance from the right edge
        StickBottom = 2,   // keeps its distance from the bottom edge
        StretchWidth = 4,  // keeps its left edge and its distance from the right
        StretchHeight = 8, // keeps its top edge and its distance from the bottom
        OwnSize = 16,      // placed at x, y in the size it asks for; w is its room
    };

    // How its text widens a control; a control stuck to the right grows
    // leftwards.
    enum class Fit {
        None,
        Design, // at least the design's width
        Text,   // as wide as its text, whatever the design's width
        Column, // as the widest of its column, each at least the design's
    };

    struct Control {
        QWidget *widget = nullptr;
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        unsigned rule = Fixed;
        Fit fit = Fit::None;
        // The control before it on its line: it moves along with that one
        // and starts at least `gap` units after that one's text. One stuck
        // to the right stays `gap` units clear of it instead, the window
        // widening; a stretching one before it ends `gap` units short of it.
        QWidget *after = nullptr;
        int gap = 0;
        // The controls of one column (not 0) share their left edge.
        int column = 0;
    };

    DialogLayout() = default;
    // A label that a control follows becomes that control's buddy.
    DialogLayout(QSize design, std::vector<Control> controls);

    QSize designSize() const { return m_design; }
    const std::vector<Control> &controls() const { return m_controls; }
    const Control &control(const QWidget *widget) const;

    // The design size, wider where fitted texts need it, and higher where an
    // entry box's font needs more than its design height: its row grows and
    // the rows below move down.
    QSize fittedSize(const DialogUnits &du) const;
    // The narrowest the window may be with every fitted text whole and
    // every stretching control at least as wide as its text.
    int minimumWidth(const DialogUnits &du) const;

    // Each control's rectangle for a window `size` units large; for one
    // placed in its own size, the width is its text's.
    std::vector<QRect> unitsAt(const DialogUnits &du, QSize size) const;
    // Places the controls for a window `size` units large.
    void place(const DialogUnits &du, QSize size) const;

private:
    struct Widths;
    Widths widths(const DialogUnits &du) const;
    struct Heights;
    Heights heights(const DialogUnits &du) const;
    int needed(const DialogUnits &du, bool designed) const;
    int indexOf(const QWidget *widget) const;

    QSize m_design;
    std::vector<Control> m_controls;
};

} // namespace corvane
