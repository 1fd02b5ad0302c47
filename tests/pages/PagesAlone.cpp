// SPDX-License-Identifier: GPL-3.0-or-later
// A program of the print's pages and Qt Gui alone: a heading and two
// records as a PDF file, to the file named. Exit status 1 when the file
// could not be made.
#include "pages/PdfFile.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2)
        return 2;
    corvane::PrintJob job;
    job.name = QStringLiteral("Books");
    job.category = QStringLiteral("All");
    job.label1 = QStringLiteral("Title");
    job.label2 = QStringLiteral("Author");
    job.records = {{QStringLiteral("Emma"), QStringLiteral("Austen"), QString()},
                   {QStringLiteral("Dune"), QStringLiteral("Herbert"), QStringLiteral("desert")}};
    QString error;
    if (corvane::WritePdfFile(job, QFont(QStringLiteral("DejaVu Sans"), 10), true,
                              QString::fromLocal8Bit(argv[1]), &error))
        return 0;
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
}
