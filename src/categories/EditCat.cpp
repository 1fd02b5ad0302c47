#include "categories/EditCat.h"

#include "categories/EditCatDialog.h"
#include "pdb/PdbFormat.h"
#include "platform/AnsiCodec.h"
#include "store/DocumentState.h"

namespace corvane {

std::string EditCat(DocumentState &doc, const std::string &name, QWidget *parent)
{
    EditCatDialog dialog(doc, FromAnsi(name), parent);
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    doc.responseCode = confirmed ? kResponseCompleted : kResponseCancelled;
    std::string bytes;
    // The validator lets in only what Windows-1252 holds.
    ToAnsi(dialog.name(), &bytes);
    bytes.resize(kCategoryLabelWidth, ' ');
    return bytes;
}

} // namespace corvane
