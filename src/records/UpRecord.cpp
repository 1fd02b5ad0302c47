// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/UpRecord.h"

#include "records/StoreHold.h"
#include "records/UpRecordForm.h"

#include <QPointer>

namespace corvane {

RecordOutcome UpRecord(Document &doc, const ProgramSettings &settings, int request,
                       std::uint8_t newCategory, QWidget *parent)
{
    // A store that will not open has said so; the form still shows.
    StoreHold store(doc);
    store.take();
    // Made and deleted here rather than on the stack: should the window that
    // owns it go while its loop runs, Qt deletes it with that window, and
    // the form counts as cancelled.
    const QPointer<UpRecordForm> form =
        new UpRecordForm(doc, settings, request, newCategory, parent);
    form->exec();
    const RecordOutcome outcome = form ? form->outcome() : RecordOutcome{};
    delete form.data();
    return outcome;
}

} // namespace corvane
