// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

namespace corvane {

// The font of the windows: the desktop's general font, so that a user who
// enlarged it gets larger windows, laid out in dialog units of it. A window
// designed for a smaller font than the usual 10 points gets it smaller in
// the same proportion.
QFont WindowFont(int designPointSize = 10);

// The font a typeface that is not installed falls back to.
QString FallbackFamily();

} // namespace corvane
