#pragma once

#include <QString>

#include <string>

namespace corvane {

// Database texts are Windows-1252 bytes; conversion happens only at the
// widget boundary.
QString FromAnsi(const std::string &bytes);

// False when the text holds a character that Windows-1252 cannot hold;
// *bytes is then left unchanged.
bool ToAnsi(const QString &text, std::string *bytes);

// For texts from outside the database (system messages): what 1252 cannot
// hold becomes '?', one for each character.
std::string ToAnsiLossy(const QString &text);

// True when every character of the text can be held.
bool IsAnsiRepresentable(const QString &text);
// The same for one character (a code point, not a UTF-16 unit).
bool IsAnsiCharacter(char32_t c);

} // namespace corvane
