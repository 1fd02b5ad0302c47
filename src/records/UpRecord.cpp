#include "records/UpRecord.h"

#include "records/UpRecordForm.h"

#include <QPointer>

namespace corvane {

void UpRecord(DocumentState &doc, const ProgramSettings &settings, QWidget *parent)
{
    // Made and deleted here rather than on the stack: should the window that
    // owns it go while its loop runs, Qt deletes it with that window. Its
    // close steps (ResponseCode) run in its destructor either way.
    const QPointer<UpRecordForm> form = new UpRecordForm(doc, settings, parent);
    form->exec();
    delete form.data();
}

} // namespace corvane
