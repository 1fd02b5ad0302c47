// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/StorableText.h"

#include <QString>

#include <string>
#include <string_view>

namespace corvane {

// Notes are stored with line-feed line breaks and shown with carriage
// return and line feed. Every line feed gains a carriage return, also one
// that already follows a carriage return, so a stored pair survives.
std::string NotesToDisplay(std::string_view stored);
// Every carriage return directly followed by a line feed becomes a line
// feed; a lone carriage return or line feed stays.
std::string NotesToStore(std::string_view display);

// The text box has one kind of line break, so the display form's line break
// (CR LF) is its line break and a lone CR is shown as a visible symbol
// (kLoneCarriageReturn). The box then holds exactly as many characters as
// the stored note has bytes.
QString DisplayToEditor(std::string_view display);
// False when the text holds a character that Windows-1252 cannot hold.
bool EditorToDisplay(const QString &text, std::string *display);

} // namespace corvane
