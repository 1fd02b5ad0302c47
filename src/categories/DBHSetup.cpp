// SPDX-License-Identifier: GPL-3.0-or-later
#include "categories/DBHSetup.h"

#include "categories/DBHSetupDialog.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>

#include <algorithm>

namespace corvane {

namespace {

// Qt centres a dialog on its parent's top-level window, which for a window
// inside the frame is the frame; the window it comes from is the one asked.
void CentreOnSubWindow(QWidget &dialog, const QWidget *parent)
{
    const QWidget *over = parent;
    while (over && !qobject_cast<const QMdiSubWindow *>(over) && !over->isWindow())
        over = over->parentWidget();
    if (!over || over->isWindow())
        return;
    // The dialog's own frame is not known before it shows: as its parent's.
    const QWidget *top = over->window();
    const QSize frame = top->frameGeometry().size() - top->geometry().size();
    const QSize size = dialog.size() + frame;
    QPoint at =
        over->mapToGlobal(over->rect().center()) - QPoint(size.width() / 2, size.height() / 2);
    if (const QScreen *screen = top->screen()) {
        const QRect free = screen->availableGeometry();
        at.setX(
            std::clamp(at.x(), free.left(), std::max(free.left(), free.right() - size.width())));
        at.setY(
            std::clamp(at.y(), free.top(), std::max(free.top(), free.bottom() - size.height())));
    }
    dialog.move(at);
}

} // namespace

bool DBHSetup(Document &doc, const ProgramSettings &settings, QWidget *parent)
{
    // On the heap, so that an owner that goes meanwhile cannot free it under
    // its own loop (see UpRecord).
    const QPointer<DBHSetupDialog> dialog = new DBHSetupDialog(doc, settings, parent);
    CentreOnSubWindow(*dialog, parent);
    dialog->exec();
    const bool confirmed = dialog && dialog->confirmed();
    delete dialog.data();
    return confirmed;
}

} // namespace corvane
