// SPDX-License-Identifier: GPL-3.0-or-later
#include "categories/DBHSetup.h"

#include "categories/DBHSetupDialog.h"
#include <QPointer>

namespace corvane {

bool DBHSetup(Document &doc, const ProgramSettings &settings, QWidget *parent)
{
    // On the heap, so that an owner that goes meanwhile cannot free it under
    // its own loop (see UpRecord).
    const QPointer<DBHSetupDialog> dialog = new DBHSetupDialog(doc, settings, parent);
    dialog->exec();
    const bool confirmed = dialog && dialog->confirmed();
    delete dialog.data();
    return confirmed;
}

} // namespace corvane
