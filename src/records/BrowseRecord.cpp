#include "records/BrowseRecord.h"

#include "records/BrowseRecordWindow.h"

#include <QMdiArea>

namespace corvane {

bool BrowseRecord(DocumentState &doc, ProgramSettings &settings, QMdiArea *area)
{
    // The area takes the window once the import has succeeded.
    auto *window = new BrowseRecordWindow(doc, settings);
    if (!window->start(area))
        delete window;
    return true;
}

} // namespace corvane
