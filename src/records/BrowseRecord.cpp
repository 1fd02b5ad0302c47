// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/BrowseRecord.h"

#include "records/BrowseRecordWindow.h"

#include <QMdiArea>

namespace corvane {

bool BrowseRecord(Document &doc, ProgramSettings &settings, QMdiArea *area,
                  const DatabaseSource &source, QObject *frame, const std::function<void()> &ended)
{
    // The area takes the window once the import has succeeded.
    auto *window = new BrowseRecordWindow(doc, settings);
    if (frame && ended)
        QObject::connect(window, &BrowseRecordWindow::ended, frame, ended);
    if (!window->start(area, source))
        delete window;
    return true;
}

} // namespace corvane
