// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSizeF>

class QPainter;

namespace corvane {

// Pages that can be painted one at a time and counted a few at a time, so
// that a preview shows the first page at once however long the print is.
class PageSource {
public:
    virtual ~PageSource() = default;
    virtual QSizeF pageSize() const = 0; // in points
    virtual int pageCount() const = 0;   // the pages counted so far, at least 1
    virtual bool counted() const = 0;    // true once every page is counted
    // Counts on for about `milliseconds`, or until every page is counted.
    virtual void countMore(int milliseconds) = 0;
    // Paints page `index` (0-based, below pageCount()); the painter is scaled so that one
    // unit is one point and (0,0) is the page's top-left corner; the page is white already.
    virtual void paintPage(QPainter &painter, int index) = 0;
};

} // namespace corvane
