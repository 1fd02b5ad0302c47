#include "widgets/DesktopFont.h"

#include <QFontDatabase>

namespace corvane {

QFont WindowFont(int designPointSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (designPointSize != 10 && font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * designPointSize / 10.0);
    return font;
}

QString FallbackFamily()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

} // namespace corvane
