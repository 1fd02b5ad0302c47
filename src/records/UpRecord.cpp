#include "records/UpRecord.h"

#include "records/UpRecordForm.h"

namespace corvane {

void UpRecord(DocumentState &doc, QWidget *parent)
{
    // The form's close steps run as it goes: ResponseCode is set then.
    UpRecordForm form(doc, parent);
    form.exec();
}

} // namespace corvane
