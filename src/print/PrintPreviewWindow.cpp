// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PrintPreviewWindow.h"

#include "pages/PageSource.h"
#include "widgets/AccessibleName.h"
#include "widgets/BusyCursor.h"
#include "widgets/WindowKeys.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// Short enough that a key or a click between two ticks is not felt.
constexpr int kTickMs = 15;
// Counting to the end in larger steps, the user waiting for it.
constexpr int kEndStepMs = 100;
// A source that stops counting must not hang the window.
constexpr int kStuckCalls = 20;
constexpr int kMargin = 12;     // grey around the page
constexpr int kShadow = 3;      // the shadow's offset
constexpr int kWheelStep = 120; // one notch of a mouse wheel
// Pixels a side: a larger picture is not worth its memory.
constexpr int kMostPixels = 12000;
// Ascending, and in the order of the zoom box's entries from Percent50 on; zoomBy relies on both.
constexpr int kPercents[] = {50, 100, 200};

// Falls back to A4 when the source gives a size under one point a side, so that scale and refresh
// never divide by zero.
QSizeF PageSizeOf(const PageSource &source)
{
    const QSizeF size = source.pageSize();
    if (size.width() >= 1 && size.height() >= 1)
        return size;
    return QPageSize(QPageSize::A4).size(QPageSize::Point);
}

void AddKeys(QWidget *owner, QList<QKeySequence> keys, const std::function<void()> &action)
{
    for (const QKeySequence &key : keys)
        AddWindowKey(owner, key, action);
}

} // namespace

// Builds the controls, wires them to step, showPage and refresh, and starts the background count
// if the source is not yet counted. The source is held by reference and must outlive the window.
// No page is painted before showEvent, as refresh does nothing while the window is hidden.
PrintPreviewWindow::PrintPreviewWindow(PageSource &source, QWidget *parent)
    : QDialog(parent), m_source(source)
{
    setObjectName(QStringLiteral("printPreview"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setModal(true);

    m_previous = new QToolButton(this);
    m_previous->setObjectName(QStringLiteral("previewPrevious"));
    m_previous->setText(QStringLiteral("Previous page"));
    m_previous->setToolTip(QStringLiteral("Previous page (Page Up)"));
    m_previous->setIcon(style()->standardIcon(QStyle::SP_ArrowBack, nullptr, this));
    m_previous->setAutoRaise(true);
    m_next = new QToolButton(this);
    m_next->setObjectName(QStringLiteral("previewNext"));
    m_next->setText(QStringLiteral("Next page"));
    m_next->setToolTip(QStringLiteral("Next page (Page Down)"));
    m_next->setIcon(style()->standardIcon(QStyle::SP_ArrowForward, nullptr, this));
    m_next->setAutoRaise(true);
    auto *pageLabel = new QLabel(QStringLiteral("Page"), this);
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("previewPage"));
    m_pageBox->setRange(1, 1);
    m_pageBox->setToolTip(QStringLiteral("The page shown"));
    pageLabel->setBuddy(m_pageBox);
    m_pages = new QLabel(this);
    m_pages->setObjectName(QStringLiteral("previewPages"));
    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("previewZoom"));
    m_zoom->addItems({QStringLiteral("Fit Page"), QStringLiteral("Fit Width"),
                      QStringLiteral("50%"), QStringLiteral("100%"), QStringLiteral("200%")});
    m_zoom->setToolTip(QStringLiteral("Zoom (Ctrl++, Ctrl+-)"));
    SetAccessibleName(m_zoom, QStringLiteral("Zoom"));
    QPushButton *print = AddCommandButton(this, QStringLiteral("&Print..."), "previewPrint",
                                          QStringLiteral("Print these pages (Ctrl+P)"));
    QPushButton *close = AddCommandButton(this, QStringLiteral("Close"), "previewClose",
                                          QStringLiteral("Close the preview (Esc)"));

    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("previewPageView"));
    // The page view is a plain widget; eventFilter does its painting.
    m_view->installEventFilter(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("previewScroll"));
    m_scroll->setBackgroundRole(QPalette::Dark);
    // Lets the view fill the viewport when the page is small. The minimum size set in refresh
    // brings the scroll bars when it is large.
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(m_view);
    // Watches the scroll area, not its viewport, for resizing: a scroll bar that appears shrinks
    // the viewport but leaves the area's size alone, so it causes no further refresh.
    m_scroll->installEventFilter(this);
    // The filter installed last runs first, so turnByWheel sees a wheel event before the area
    // scrolls.
    m_scroll->viewport()->installEventFilter(this);

    auto *row = new QHBoxLayout;
    row->addWidget(m_previous);
    row->addWidget(m_next);
    row->addSpacing(kMargin);
    row->addWidget(pageLabel);
    row->addWidget(m_pageBox);
    row->addWidget(m_pages);
    row->addStretch(1);
    row->addWidget(m_zoom);
    row->addSpacing(kMargin);
    row->addWidget(print);
    row->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_scroll, 1);

    connect(m_previous, &QToolButton::clicked, this, [this] { step(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { step(1); });
    // The box counts from 1, the pages from 0. Code that sets the box itself blocks this signal.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int value) { showPage(value - 1); });
    connect(m_zoom, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(print, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    AddWindowKey(this, QKeySequence(Qt::Key_PageDown), [this] { step(1); });
    AddWindowKey(this, QKeySequence(Qt::Key_PageUp), [this] { step(-1); });
    AddWindowKey(this, QKeySequence(Qt::Key_Home), [this] { showPage(0); });
    // The last page is known only after counting; should the count get stuck, this goes to the
    // last page found so far.
    AddWindowKey(this, QKeySequence(Qt::Key_End), [this] {
        countToEnd();
        showPage(m_source.pageCount() - 1);
    });
    QList<QKeySequence> zoomIn = QKeySequence::keyBindings(QKeySequence::ZoomIn);
    // Plus is a shifted key on most keyboards.
    if (!zoomIn.contains(QKeySequence(Qt::CTRL | Qt::Key_Equal)))
        zoomIn << QKeySequence(Qt::CTRL | Qt::Key_Equal);
    AddKeys(this, zoomIn, [this] { zoomBy(1); });
    AddKeys(this, QKeySequence::keyBindings(QKeySequence::ZoomOut), [this] { zoomBy(-1); });
    AddKeys(this, QKeySequence::keyBindings(QKeySequence::Print), [this] { accept(); });

    // An interval of zero runs countOn whenever the event loop has nothing else to do, so input is
    // handled between two ticks.
    m_counter.setInterval(0);
    connect(&m_counter, &QTimer::timeout, this, &PrintPreviewWindow::countOn);
    if (!m_source.counted())
        m_counter.start();
    updateCount();
    m_scroll->setFocus();

    // Most of the screen's height, the page below the controls as tall as
    // it can be in an A4 page's proportions.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect room = screen->availableGeometry();
        const QMargins margins = layout->contentsMargins();
        const int frame = 2 * m_scroll->frameWidth();
        const int height = room.height() * 85 / 100;
        const int above = row->sizeHint().height() + layout->spacing() + margins.top() +
                          margins.bottom() + frame + 2 * kMargin;
        const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Point);
        // With 1000 pixels of room the window is 850 high. If the controls and margins take 100,
        // the page gets 750 and a width of 750 * 595 / 842, cut to 529.
        const int pageWidth = int(std::max(0, height - above) * a4.width() / a4.height());
        const int width =
            std::max(row->sizeHint().width() + margins.left() + margins.right(),
                     pageWidth + 2 * kMargin + frame + margins.left() + margins.right());
        resize(std::min(width, room.width()), height);
    }
}

// A dialog that was rejected or has not finished counts as closed.
PreviewOutcome PrintPreviewWindow::outcome() const
{
    return result() == QDialog::Accepted ? PreviewOutcome::Print : PreviewOutcome::Closed;
}

void PrintPreviewWindow::done(int result)
{
    // The count may not go on into a window on its way out.
    m_counter.stop();
    QDialog::done(result);
}

// The first painting happens here. The native window exists by now, and a move to another screen
// may change the pixel ratio, so that signal refreshes too. The unique connection keeps repeated
// showing from adding a second one.
void PrintPreviewWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QWindow *window = windowHandle())
        connect(window, &QWindow::screenChanged, this, &PrintPreviewWindow::refresh,
                Qt::UniqueConnection);
    refresh();
}

// One tick of the background count; updateCount stops the timer once the source is counted.
void PrintPreviewWindow::countOn()
{
    if (!m_source.counted())
        m_source.countMore(kTickMs);
    updateCount();
}

// Blocks the window until the source is counted, or until 20 calls in a row have brought no new
// page. Any new page starts that tally again.
void PrintPreviewWindow::countToEnd()
{
    if (m_source.counted())
        return;
    BusyCursor busy;
    int stuck = 0;
    while (!m_source.counted() && stuck < kStuckCalls) {
        const int before = m_source.pageCount();
        m_source.countMore(kEndStepMs);
        stuck = m_source.pageCount() > before ? 0 : stuck + 1;
    }
    updateCount();
}

// Counts no further than needed for page index to exist, in small steps. It may return without
// that page, when the document ends earlier or the source is stuck; showPage then clamps.
void PrintPreviewWindow::countPast(int index)
{
    int stuck = 0;
    while (!m_source.counted() && m_source.pageCount() <= index && stuck < kStuckCalls) {
        const int before = m_source.pageCount();
        m_source.countMore(kTickMs);
        stuck = m_source.pageCount() > before ? 0 : stuck + 1;
    }
    updateCount();
}

// Brings the controls in line with the source after each count or page change. It and showPage
// call each other, but showPage clamps the page below the count first, so the second round ends
// there.
void PrintPreviewWindow::updateCount()
{
    const bool counted = m_source.counted();
    if (counted)
        m_counter.stop();
    // A source without pages yet is shown as having one, which keeps the box's range valid.
    const int count = std::max(1, m_source.pageCount());
    {
        // Lowering the maximum can change the box's value, which would otherwise call showPage in
        // the middle of this update.
        const QSignalBlocker blocker(m_pageBox);
        m_pageBox->setMaximum(count);
    }
    m_pages->setText(counted ? QStringLiteral("of %1").arg(count)
                             : QStringLiteral("of %1\u2026").arg(count));
    m_previous->setEnabled(m_page > 0);
    // While counting goes on, Next stays usable on the last known page; step then counts on to
    // find another.
    m_next->setEnabled(m_page + 1 < count || !counted);
    // A source may recount to fewer pages.
    if (m_page >= count)
        showPage(count - 1);
}

// The target may lie before the first page or after the last; showPage brings it back into range.
void PrintPreviewWindow::step(int pages)
{
    const int target = m_page + pages;
    if (target >= m_source.pageCount())
        countPast(target);
    showPage(target);
}

void PrintPreviewWindow::showPage(int index)
{
    // With a page count of 0 or an index of -1 this gives page 0.
    index = std::clamp(index, 0, std::max(1, m_source.pageCount()) - 1);
    if (index != m_page) {
        // Only a real change of page returns to the top and drops gathered wheel movement; showing
        // the same page again keeps the reader's place.
        m_page = index;
        m_wheel = 0;
        m_scroll->verticalScrollBar()->setValue(0);
    }
    {
        const QSignalBlocker blocker(m_pageBox);
        m_pageBox->setValue(m_page + 1);
    }
    updateCount();
    refresh();
}

// Goes to the next fixed percentage from the size now shown, also out of a fitted one. A page
// fitted at 73% goes to 100% on zooming in and to 50% on zooming out. Beyond the ends nothing is
// chosen and the zoom stays.
void PrintPreviewWindow::zoomBy(int direction)
{
    const double percent = scale() / (logicalDpiX() / 72.0) * 100;
    int choice = -1;
    for (int i = 0; i < int(std::size(kPercents)); ++i) {
        // The half percent keeps rounding in scale from choosing the present step again.
        if (direction > 0 && kPercents[i] > percent + 0.5) {
            choice = i;
            break;
        }
        // No break here: the list ascends, so the last match is the nearest smaller step.
        if (direction < 0 && kPercents[i] < percent - 0.5)
            choice = i;
    }
    if (choice >= 0)
        m_zoom->setCurrentIndex(Percent50 + choice);
}

// Gives logical pixels per point, without the device pixel ratio, which refresh applies. On a 96
// dpi screen 100% is 96 / 72, about 1.33.
double PrintPreviewWindow::scale() const
{
    const QSizeF page = PageSizeOf(m_source);
    // At 100% the page is as large as on paper, as far as the screen knows
    // its own resolution.
    const double perPoint = logicalDpiX() / 72.0;
    switch (m_zoom->currentIndex()) {
    case Percent50:
        return 0.5 * perPoint;
    case Percent100:
        return perPoint;
    case Percent200:
        return 2 * perPoint;
    default:
        break;
    }
    // Measured without regard to scroll bars, so the fit does not swing back and forth as one
    // comes and goes.
    const QSize room = m_scroll->contentsRect().size() - QSize(2 * kMargin, 2 * kMargin);
    const double across = std::max(1, room.width()) / page.width();
    if (m_zoom->currentIndex() == FitWidth) {
        // Scrolled up and down, the scroll bar takes from the width.
        if (page.height() * across > room.height()) {
            const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
            return std::max(1, room.width() - bar) / page.width();
        }
        return across;
    }
    // The tighter side decides: in that same room the height gives 600 / 842, about 0.71, and the
    // whole page fits.
    return std::min(across, std::max(1, room.height()) / page.height());
}

// Paints the current page into m_picture if needed and sizes the view to it. Paint events then
// just copy the picture, so scrolling does not call the source.
void PrintPreviewWindow::refresh()
{
    if (!isVisible())
        return;
    const QSizeF page = PageSizeOf(m_source);
    const double dpr = devicePixelRatioF();
    const double most = kMostPixels / std::max(page.width(), page.height());
    const double pixels = std::min(scale() * dpr, most); // device pixels per point
    // A4 at 1.33 with a pixel ratio of 2 takes about 2.67 pixels a point, giving 1587 by 2245.
    // Neither side may round down to 0.
    const QSize size(std::max(1, int(std::lround(page.width() * pixels))),
                     std::max(1, int(std::lround(page.height() * pixels))));
    // Page, size and pixel ratio identify the picture; while they stay the same it is used again.
    if (m_picturePage != m_page || m_picture.size() != size ||
        m_picture.devicePixelRatio() != dpr) {
        m_picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_picture.fill(Qt::white);
        QPainter painter(&m_picture);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
        // Scales by the rounded size, not by pixels, so the page fills the picture to its last row
        // and column. The clip after it is therefore in points.
        painter.scale(size.width() / page.width(), size.height() / page.height());
        painter.setClipRect(QRectF(QPointF(0, 0), page));
        m_source.paintPage(painter, m_page);
        painter.end();
        // Set after painting, as a ratio set earlier would scale the painter a second time.
        m_picture.setDevicePixelRatio(dpr);
        m_picturePage = m_page;
    }
    const QSize shown = (QSizeF(size) / dpr).toSize();
    m_view->setMinimumSize(shown + QSize(2 * kMargin, 2 * kMargin));
    m_view->update();
}

// Turns the page when the wheel moves on past the edge of the current one. Returns true when it
// has used the event, also while still gathering, and false when the area should scroll as usual.
bool PrintPreviewWindow::turnByWheel(int delta)
{
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    const bool down = delta < 0;
    const bool atEdge = down ? bar->value() >= bar->maximum() : bar->value() <= bar->minimum();
    const bool another =
        down ? m_page + 1 < m_source.pageCount() || !m_source.counted() : m_page > 0;
    if (!atEdge || !another) {
        m_wheel = 0;
        return false;
    }
    // A change of direction starts the gathering anew.
    if ((m_wheel < 0) != down)
        m_wheel = 0;
    m_wheel += delta;
    // Fine steps add up: with three events of -40, the first two are held back and the third
    // reaches 120 and turns the page.
    if (std::abs(m_wheel) < kWheelStep)
        return true;
    step(down ? 1 : -1);
    m_wheel = 0;
    // Backwards, the reader arrives at the foot of the page before.
    if (!down)
        m_scroll->verticalScrollBar()->setValue(m_scroll->verticalScrollBar()->maximum());
    return true;
}

bool PrintPreviewWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Paint) {
        QPainter painter(m_view);
        painter.fillRect(m_view->rect(), m_scroll->palette().color(QPalette::Dark));
        if (!m_picture.isNull()) {
            const QSizeF shown = m_picture.deviceIndependentSize();
            // Centres the page, but never closer to the corner than the margin: 600 pixels in a
            // view of 1000 start at 200.
            const QPoint corner(std::max(kMargin, (m_view->width() - int(shown.width())) / 2),
                                std::max(kMargin, (m_view->height() - int(shown.height())) / 2));
            const QRectF page(corner, shown);
            // Painted before the page, which then covers all of the shadow but a strip at the
            // right and the bottom.
            painter.fillRect(page.translated(kShadow, kShadow), QColor(0, 0, 0, 90));
            painter.setPen(QColor(0, 0, 0, 140));
            // The outline lies one pixel outside the page, so the picture drawn next does not
            // cover it.
            painter.drawRect(page.adjusted(-1, -1, 0, 0));
            painter.drawImage(corner, m_picture);
        }
        return true;
    }
    if (watched == m_scroll && event->type() == QEvent::Resize)
        refresh();
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const int delta = wheel->angleDelta().y();
        // Sideways movement and a wheel with a modifier key held are left to the normal handling.
        if (delta != 0 && wheel->modifiers() == Qt::NoModifier && turnByWheel(delta)) {
            wheel->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Runs the preview to its end and returns the user's choice; printing itself is left to the
// caller.
PreviewOutcome PreviewPages(PageSource &source, QWidget *parent)
{
    PrintPreviewWindow window(source, parent);
    window.exec();
    return window.outcome();
}

} // namespace corvane
