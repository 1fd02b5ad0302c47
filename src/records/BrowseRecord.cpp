#include "records/BrowseRecord.h"

#include "records/BrowseRecordWindow.h"

#include <QMdiArea>

namespace corvane {

bool BrowseRecord(DocumentState &doc, QMdiArea *area)
{
    auto *window = new BrowseRecordWindow(doc, area);
    if (!window->start(area))
        delete window;
    return true;
}

} // namespace corvane
