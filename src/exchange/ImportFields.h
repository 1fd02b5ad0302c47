// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstddef>
#include <string>

namespace corvane {

// The most records an import takes: the record count of a file is a signed
// 16-bit number.
inline constexpr int kMostImportRecords = 32767;

enum class Lines { One, Many };

// The text as Windows-1252 bytes that fit capacity; else false and why,
// naming the text as what ("first field"). A character 1252 cannot hold, a
// NUL or any other control character (C0 and DEL) but the tab is refused;
// Lines::Many lets line feeds and carriage returns through. A store text
// ends at its first NUL, so a NUL let through would cut the text short
// unseen.
bool ToField(const QString &text, const QString &what, std::size_t capacity, std::string *bytes,
             QString *refusal, Lines lines = Lines::One);

} // namespace corvane
