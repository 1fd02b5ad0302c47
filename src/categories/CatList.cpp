// SPDX-License-Identifier: GPL-3.0-or-later
#include "categories/CatList.h"

#include "categories/CatListWindow.h"
#include "widgets/DialogUnits.h"

#include <QPointer>

namespace corvane {

std::uint8_t CatList(Document &doc, const ProgramSettings &settings, std::uint8_t result, int x,
                     int y, QWidget *parent, std::vector<CategoryChange> *changes)
{
    // On the heap, so that an owner that goes meanwhile cannot free it under
    // its own loop (see UpRecord).
    const QPointer<CatListWindow> window = new CatListWindow(doc, settings, result, parent);
    QPoint topLeft(x, y);
    if (parent) {
        const DialogUnits du(parent->font());
        topLeft = parent->mapToGlobal(QPoint(du.toPixelsX(x), du.toPixelsY(y)));
    }
    window->move(topLeft);
    window->exec();
    if (!window)
        return result;
    const std::uint8_t answer = window->result();
    if (changes)
        *changes = window->changes();
    delete window.data();
    return answer;
}

} // namespace corvane
