// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CodePage.h"

#include <optional>
#include <string>
#include <vector>

namespace corvane {

// The code page a database's texts read best in, when that is not
// Windows-1252. A double-byte one for texts that do not read as
// Windows-1252 (a byte it leaves undefined, or most bytes from 0x80 in runs
// of three or more, as no Western word has them) but read in that code page
// without a broken pair and mostly as its common characters (kana and the
// first level of kanji, Hangul, the most used hanzi). Else Windows-1250,
// -1251, -1253 or -1254 where the letters from 0x80 on read clearly more
// like one of their languages than like a Western one, by how often each
// letter occurs there, and by words that keep to one script and, in the
// Latin script, to accents between plain letters, and read well enough as
// such a language on their own. nullopt when none fits, when too few
// letters read differently to tell, or for bytes that are no text at all.
std::optional<CodePage> GuessCodePage(const std::vector<std::string> &texts);

} // namespace corvane
