// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/DesktopFont.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace corvane {

// The application's font is the desktop's general font unless it was set.
QFont WindowFont(int designPointSize)
{
    QFont font = QGuiApplication::font();
    if (designPointSize != 10 && font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * designPointSize / 10.0);
    return font;
}

QString FallbackFamily()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

} // namespace corvane
