// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FontDialogs.h"

#include "widgets/WindowKeys.h"

#include <QFontDialog>

namespace corvane {

namespace {

// Lets the user pick a font, through the installed answerer if there is one, else through
// QFontDialog. *font is both the starting choice and the result, and cancelling the real dialog
// leaves it as it was.
FontDialogAnswerer &Answerer()
{
    static FontDialogAnswerer answerer;
    return answerer;
}

} // namespace

bool AskFont(const QString &title, QFont *font)
{
    if (!font)
        return false;
    if (Answerer())
        return Answerer()(title, font);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, *font, DialogParent(), title);
    if (!ok)
        return false;
    *font = chosen;
    return true;
}

FontDialogAnswerer SetFontDialogAnswerer(FontDialogAnswerer answerer)
{
    FontDialogAnswerer previous = std::move(Answerer());
    Answerer() = std::move(answerer);
    return previous;
}

} // namespace corvane
