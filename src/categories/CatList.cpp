#include "categories/CatList.h"

#include "categories/CatListWindow.h"
#include "widgets/DialogUnits.h"

namespace corvane {

std::uint8_t CatList(DocumentState &doc, std::uint8_t result, int x, int y, QWidget *parent)
{
    CatListWindow window(doc, result, parent);
    QPoint topLeft(x, y);
    if (parent) {
        const DialogUnits du(parent->font());
        topLeft = parent->mapToGlobal(QPoint(du.toPixelsX(x), du.toPixelsY(y)));
    }
    window.move(topLeft);
    window.exec();
    return window.result();
}

} // namespace corvane
