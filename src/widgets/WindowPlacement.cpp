#include "widgets/WindowPlacement.h"

#include "widgets/DialogUnits.h"
#include "platform/Profile.h"

#include <QMdiSubWindow>
#include <QWidget>

namespace corvane {

namespace {

const QString kMaximize = QStringLiteral("Maximize");
const QString kXPosit = QStringLiteral("XPosit");
const QString kYPosit = QStringLiteral("YPosit");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");

struct Placed {
    QWidget *content; // its font gives the units
    QWidget *frame;   // the widget that is moved, sized and maximized
};

// An MDI child is placed through its subwindow, measured in the area's
// viewport; any other window is placed itself.
Placed PlacedOf(QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window))
        return {sub->widget() ? sub->widget() : sub, sub};
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        return {window, sub};
    return {window, window};
}

bool HasFixedBorder(const QWidget *widget)
{
    return widget->minimumSize() == widget->maximumSize() ||
           widget->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
}

void SetMaximized(QWidget *frame, bool maximized)
{
    const Qt::WindowStates state = frame->windowState();
    if (maximized)
        frame->setWindowState((state & ~(Qt::WindowMinimized | Qt::WindowFullScreen)) |
                              Qt::WindowMaximized);
    else if (state.testFlag(Qt::WindowMaximized))
        frame->setWindowState(state & ~Qt::WindowMaximized);
}

} // namespace

void SaveWindowPlacement(QWidget *window, const QString &section, const QString &fileName)
{
    if (!window)
        return;
    const Placed placed = PlacedOf(window);
    QWidget *frame = placed.frame;
    const bool maximized = frame->isMaximized();
    // A minimized window keeps the placement stored earlier; it is checked
    // first so that it is not shown again on its way out.
    if (frame->isMinimized())
        return;

    // A top-level window's normal geometry is known before the window
    // system has carried out the restore; an MDI subwindow restores at once.
    QRect normal = frame->isWindow() ? frame->normalGeometry() : QRect();
    if (maximized)
        SetMaximized(frame, false);
    if (!frame->isWindow() || normal.isNull())
        normal = frame->geometry();

    const DialogUnits units(placed.content->font());
    WriteProfileString(section, kMaximize, maximized ? QStringLiteral("Yes") : QStringLiteral("No"),
                       fileName);
    WriteProfileInt(section, kXPosit, units.fromPixelsX(normal.x()), fileName);
    WriteProfileInt(section, kYPosit, units.fromPixelsY(normal.y()), fileName);
    WriteProfileInt(section, kWidth, units.fromPixelsX(normal.width()), fileName);
    WriteProfileInt(section, kHeight, units.fromPixelsY(normal.height()), fileName);
}

void RestoreWindowPlacement(QWidget *window, const QString &section, const QString &fileName)
{
    if (!window)
        return;
    if (ReadProfileInt(section, kXPosit, QString(), fileName) == 0)
        return;
    const Placed placed = PlacedOf(window);
    QWidget *frame = placed.frame;
    const DialogUnits units(placed.content->font());

    if (!frame->isMaximized()) {
        const int x = ReadProfileInt(section, kXPosit, QString(), fileName);
        const int y = ReadProfileInt(section, kYPosit, QString(), fileName);
        if (x != 0 && y != 0) {
            const QPoint topLeft(units.toPixelsX(x), units.toPixelsY(y));
            if (HasFixedBorder(placed.content) || HasFixedBorder(frame)) {
                frame->setGeometry(QRect(topLeft, frame->size()));
            } else {
                const int w = ReadProfileInt(section, kWidth, QString(), fileName);
                const int h = ReadProfileInt(section, kHeight, QString(), fileName);
                if (w != 0 && h != 0)
                    frame->setGeometry(
                        QRect(topLeft, QSize(units.toPixelsX(w), units.toPixelsY(h))));
            }
        }
    }

    SetMaximized(frame, ReadProfileString(section, kMaximize, QString(), fileName) ==
                            QStringLiteral("Yes"));
}

} // namespace corvane
