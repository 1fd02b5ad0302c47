// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PdfText.h"

#include <QProcess>
#include <QRegularExpression>

namespace corvane::test {

QStringList PdfPages(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                   QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    QStringList pages = text.split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    for (QString &page : pages) {
        QStringList lines;
        for (const QString &line : page.split(u'\n')) {
            const QString simple = line.trimmed().replace(blanks, QStringLiteral(" "));
            if (!simple.isEmpty())
                lines << simple;
        }
        page = lines.join(u'\n');
    }
    return pages;
}

} // namespace corvane::test
