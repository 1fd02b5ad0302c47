// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ProgramSettings.h"

#include <QFont>

#include <string>

namespace corvane {

// A font from the settings' face, size and style word.
QFont ListFont(const std::string &face, int pointSize, int style);
// The same as the windows show it: where the typeface is not installed, the
// desktop's font in its place.
QFont ShownListFont(const std::string &face, int pointSize, int style);
QFont ShownListFont(const ProgramSettings &settings);
int ListFontStyle(const QFont &font);

} // namespace corvane
