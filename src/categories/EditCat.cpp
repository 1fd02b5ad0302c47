// SPDX-License-Identifier: GPL-3.0-or-later
#include "categories/EditCat.h"

#include "categories/EditCatDialog.h"
#include "format/PdbFormat.h"
#include "platform/AnsiCodec.h"
#include <QPointer>

namespace corvane {

std::optional<std::string> EditCat(Document &doc, const ProgramSettings &settings,
                                   const std::string &name, QWidget *parent)
{
    // On the heap, so that an owner that goes meanwhile cannot free it under
    // its own loop (see UpRecord).
    const QPointer<EditCatDialog> dialog = new EditCatDialog(doc, settings, FromAnsi(name), parent);
    const bool confirmed = dialog->exec() == QDialog::Accepted && dialog;
    std::string bytes;
    // The validator lets in only what Windows-1252 holds.
    if (dialog)
        ToAnsi(dialog->name(), &bytes);
    delete dialog.data();
    if (!confirmed)
        return std::nullopt;
    bytes.resize(kCategoryLabelWidth, ' ');
    return bytes;
}

} // namespace corvane
