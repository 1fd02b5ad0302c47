// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's geometry: its controls, its minimum width and the list's
// column widths, all in dialog units of the window's font.
#include "records/BrowseRecordWindow.h"

#include "rows/BrowseRows.h"
#include "widgets/DialogUnits.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTreeView>

namespace corvane {

namespace {

// The two columns' starting widths in dialog units; a stored list format replaces them when the
// window opens.
constexpr int kDesignWidths[2] = {85, 65};
// Only written into the list format; applyListFormat() accepts any number in its place.
constexpr int kDisplayWidth = 120;

} // namespace

void BrowseRecordWindow::sizeToDesign()
{
    using L = DialogLayout;
    // A button that its text makes wider moves those after it along.
    m_layout = DialogLayout(
        QSize(156, 207),
        {
            {m_list, 2, 14, 152, 180, L::StretchWidth | L::StretchHeight},
            {m_customize, 2, 2, 39, 10, L::Fixed, L::Fit::Design},
            {m_categories, 76, 2, 78, 10, L::StickRight, L::Fit::None, m_customize, 2},
            {m_new, 2, 196, 24, 10, L::StickBottom, L::Fit::Design},
            {m_edit, 26, 196, 24, 10, L::StickBottom, L::Fit::Design, m_new},
            {m_delete, 50, 196, 24, 10, L::StickBottom, L::Fit::Design, m_edit},
            {m_sort, 76, 196, 78, 10, L::StickBottom | L::StretchWidth, L::Fit::Text, m_delete, 2},
        });
    const DialogUnits du(m_content->font());
    const QSize design = du.toPixels(m_layout.designSize());
    const int frame = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
    const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    // The outer size adds a frame on both sides, and the title bar and one frame to the height.
    resize(design + QSize(2 * frame, title + frame));
    // layOut() reads the content's size, so it needs the design size before the call below.
    m_content->resize(design);
    for (int column = 0; column < 2; ++column)
        m_list->header()->resizeSection(column, du.toPixelsX(kDesignWidths[column]));
    layOut();
}

// The window may not become narrower than its rows of buttons with their
// texts whole; one that already is grows.
void BrowseRecordWindow::keepTextsWhole()
{
    const DialogUnits du(m_content->font());
    layOut();
    const int frame = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
    const int pixels = du.toPixelsX(m_layout.minimumWidth(du)) + 2 * frame;
    // A shorter sort label lowers this minimum again, but the window keeps the width it has grown
    // to.
    setMinimumWidth(pixels);
    if (width() < pixels)
        resize(pixels, height());
}

// Places the controls for the content's present size, turned from pixels into dialog units. The
// event filter calls it whenever the content is resized.
void BrowseRecordWindow::layOut()
{
    const DialogUnits du(m_content->font());
    m_layout.place(du,
                   QSize(du.fromPixelsX(m_content->width()), du.fromPixelsY(m_content->height())));
}

// Writes the column widths as the text that is stored on close and read back by applyListFormat().
// Widths of 85 and 65 under the headers Name and Phone give
// 85L(1)|FM~Name~@s120@65L(1)|FM~Phone~@s120@.
QString BrowseRecordWindow::listFormat() const
{
    const DialogUnits du(m_content->font());
    QString format;
    for (int column = 0; column < 2; ++column) {
        const QString header = m_rows->headerData(column, Qt::Horizontal).toString();
        format += QStringLiteral("%1L(1)|FM~%2~@s%3@")
                      .arg(du.fromPixelsX(m_list->header()->sectionSize(column)))
                      .arg(header)
                      .arg(kDisplayWidth);
    }
    return format;
}

// Takes only the two widths from the text; the headers in it are skipped, as they come from the
// database. False means that no column was changed, so the window keeps its design widths.
bool BrowseRecordWindow::applyListFormat(const QString &format)
{
    // At most five digits are taken for a width, so toInt() cannot overflow; the range check below
    // then turns down values such as 99999.
    static const QRegularExpression kFormat(
        QStringLiteral("^(\\d{1,5})L\\(1\\)\\|FM~.*?~@s\\d+@(\\d{1,5})L\\(1\\)\\|FM~.*~@s\\d+@$"));
    const QRegularExpressionMatch match = kFormat.match(format);
    if (!match.hasMatch())
        return false;
    const int widths[2] = {match.captured(1).toInt(), match.captured(2).toInt()};
    // Both widths are checked before either is used, so that 85 with 0 leaves both columns alone.
    for (int width : widths) {
        if (width < 1 || width > 4000)
            return false;
    }
    const DialogUnits du(m_content->font());
    for (int column = 0; column < 2; ++column)
        m_list->header()->resizeSection(column, du.toPixelsX(widths[column]));
    return true;
}

} // namespace corvane
