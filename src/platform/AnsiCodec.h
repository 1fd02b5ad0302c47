// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CodePage.h"

#include <QString>

#include <string>

namespace corvane {

// The code page of the open database's texts, which every conversion below
// follows: Windows-1252 until one is chosen. The bytes never change with
// it; only what the windows and the text exports make of them.
CodePage DatabaseCodePage();
void SetDatabaseCodePage(CodePage page);

// Database texts are kept as bytes; conversion happens only at the widget
// boundary and in the text exports.
QString FromAnsi(const std::string &bytes);

// False when the text holds a character that the code page cannot hold;
// *bytes is then left unchanged.
bool ToAnsi(const QString &text, std::string *bytes);

// For texts from outside the database (system messages): what the code page
// cannot hold becomes '?', one for each character.
std::string ToAnsiLossy(const QString &text);

// True when every character of the text can be held.
bool IsAnsiRepresentable(const QString &text);
// The same for one character (a code point, not a UTF-16 unit).
bool IsAnsiCharacter(char32_t c);

} // namespace corvane
