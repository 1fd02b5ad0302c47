#include "categories/DBHSetup.h"

#include "categories/DBHSetupDialog.h"

namespace corvane {

bool DBHSetup(DocumentState &doc, QWidget *parent)
{
    DBHSetupDialog dialog(doc, parent);
    dialog.exec();
    return dialog.confirmed();
}

} // namespace corvane
