// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pages/PageSource.h"
#include "pages/PrintLayout.h"

#include <QPageLayout>

namespace corvane {

// The print's pages for a preview, on the paper and inside the margins of a
// page layout, as a printer with that layout would print them.
class RecordPages : public PageSource {
public:
    // The job must outlive the pages.
    RecordPages(const PrintJob &job, const QFont &font, bool withNotes, const QPageLayout &paper);

    QSizeF pageSize() const override;
    int pageCount() const override;
    bool counted() const override;
    void countMore(int milliseconds) override;
    void paintPage(QPainter &painter, int index) override;

private:
    QPageLayout m_paper;
    PrintLayout m_layout;
    PrintPage m_page;
};

} // namespace corvane
