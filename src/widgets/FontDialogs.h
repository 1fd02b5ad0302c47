// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

#include <functional>

namespace corvane {

// Shows the font dialog on *font; true and the chosen font when confirmed.
bool AskFont(const QString &title, QFont *font);

using FontDialogAnswerer = std::function<bool(const QString &title, QFont *font)>;
FontDialogAnswerer SetFontDialogAnswerer(FontDialogAnswerer answerer);

} // namespace corvane
