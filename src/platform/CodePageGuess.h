// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CodePage.h"

#include <optional>
#include <string>
#include <vector>

namespace corvane {

// A double-byte code page for texts that do not read as Windows-1252 (a
// byte it leaves undefined, or most bytes from 0x80 in runs of three or
// more, as no Western word has them) but read in that code page without a
// broken pair and mostly as its common characters (kana and the first
// level of kanji, Hangul, the most used hanzi). nullopt when none fits, as
// for Western or Cyrillic texts.
std::optional<CodePage> GuessCodePage(const std::vector<std::string> &texts);

} // namespace corvane
