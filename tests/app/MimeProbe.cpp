// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the type Qt's MIME database gives each file named, one a line;
// after --icon, the type's generic icon instead.
// A process of its own: the database reads XDG_DATA_DIRS once, at first use.
#include <QCoreApplication>
#include <QMimeDatabase>
#include <QMimeType>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QMimeDatabase types;
    QStringList files = QCoreApplication::arguments().mid(1);
    const bool icon = !files.isEmpty() && files.first() == QLatin1String("--icon");
    if (icon)
        files.removeFirst();
    for (const QString &file : files) {
        const QMimeType type = types.mimeTypeForFile(file);
        std::printf("%s\n", qPrintable(icon ? type.genericIconName() : type.name()));
    }
    return 0;
}
