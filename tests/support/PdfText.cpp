// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PdfText.h"

#include <QProcess>
#include <QRegularExpression>

namespace corvane::test {

namespace {

// Runs the command line tools qpdf and pdftotext on a PDF file and turns their answers into test
// results, page texts and placed words. A single helper starts the process, waits for it and
// gathers its exit code and both output streams in a Run. The page and word readers first ask
// PdfIsSound and record a failure when it says no, yet still go on to read the text. They give up
// with an empty result when pdftotext does not end normally with exit code 0.
struct Run {
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run RunTool(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    Run run;
    // A tool that cannot be started, one that crashes and one still running after 60000 ms all
    // leave finished false, so callers test it before they look at the exit code.
    run.finished = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// pdftotext's output, failing the test on any complaint.
Run PdfToText(const QString &path, const QStringList &options)
{
    // The last argument "-" sends the text to standard output, where RunTool collects it; the
    // encoding matches the fromUtf8() of both callers.
    Run run = RunTool(QStringLiteral("pdftotext"),
                      QStringList(options) << QStringLiteral("-enc") << QStringLiteral("UTF-8")
                                           << path << QStringLiteral("-"));
    EXPECT_TRUE(run.finished && run.exitCode == 0 && run.err.isEmpty())
        << "pdftotext " << qPrintable(path) << ": " << run.err.constData();
    return run;
}

} // namespace

::testing::AssertionResult PdfIsSound(const QString &path)
{
    // qpdf says 0 for a sound file, 3 for one with warnings, 2 for errors.
    const Run check = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    if (!check.finished || check.exitCode != 0)
        return ::testing::AssertionFailure()
               << "qpdf --check " << qPrintable(path) << " gave " << check.exitCode << ":\n"
               << check.out.constData() << check.err.constData();
    // Poppler reads on past what it cannot make sense of, saying so only on
    // its error output.
    const Run text = RunTool(QStringLiteral("pdftotext"), {path, QStringLiteral("/dev/null")});
    if (!text.finished || text.exitCode != 0 || !text.err.isEmpty())
        return ::testing::AssertionFailure()
               << "pdftotext " << qPrintable(path) << " gave " << text.exitCode << ":\n"
               << text.err.constData();
    return ::testing::AssertionSuccess();
}

QStringList PdfPages(const QString &path)
{
    EXPECT_TRUE(PdfIsSound(path));
    const Run run = PdfToText(path, {QStringLiteral("-layout")});
    if (!run.finished || run.exitCode != 0)
        return {};
    const QString text = QString::fromUtf8(run.out);
    QStringList pages = text.split(u'\f');
    // A form feed ends each page, so the split leaves an empty piece behind the last one: "a\fb\f"
    // gives "a", "b" and "". One piece at most is dropped, so a blank page before it keeps its
    // place in the list.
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

std::vector<PdfWord> PdfWords(const QString &path)
{
    EXPECT_TRUE(PdfIsSound(path));
    const Run run = PdfToText(path, {QStringLiteral("-bbox")});
    std::vector<PdfWord> words;
    if (!run.finished || run.exitCode != 0)
        return words;
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" "
                       "yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    int page = -1;
    for (auto m = tag.globalMatch(QString::fromUtf8(run.out)); m.hasNext();) {
        const QRegularExpressionMatch match = m.next();
        // The "<page " alternative has no groups, so its captures are null. A word without text
        // has an empty capture that is not null and is still recorded.
        if (match.captured(5).isNull() && match.captured(1).isNull()) {
            ++page;
            continue;
        }
        QString text = match.captured(5);
        // The ampersand comes last: "&amp;lt;" must end as "&lt;", and replacing it first would
        // turn it into "<".
        text.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        const QPointF topLeft(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF bottomRight(match.captured(3).toDouble(), match.captured(4).toDouble());
        words.push_back({page, text, QRectF(topLeft, bottomRight)});
    }
    return words;
}

} // namespace corvane::test
