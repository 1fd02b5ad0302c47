// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliCodePage.h"

#include "CliArguments.h"

#include "listfile/CodePageSample.h"
#include "listfile/ListFile.h"
#include "platform/AnsiCodec.h"
#include "platform/FileCodePage.h"

#include <QFile>

#include <optional>

namespace corvane::cli {

// Settles which code page a file's texts are read in and words that choice for display. The
// sources are tried in order of authority: the option, the page remembered for the path, a guess
// from the texts, and last the default that CodePageChoice starts with. The result also becomes
// the process-wide database code page, so this has to run before texts are converted.
CodePageChoice ChooseCodePage(const CliArguments &args, const QString &path,
                              const CodePageSample *sample, const DbHeader *header,
                              const AppInfoBlock *info)
{
    CodePageChoice choice;
    if (const auto named = args.options.constFind(QStringLiteral("--encoding"));
        named != args.options.constEnd()) {
        // The command's parsing has refused a name that is not known.
        choice = {CodePageNamed(*named).value_or(CodePage::Windows1252), CodePageSource::Option};
    } else if (const std::optional<CodePage> remembered = RememberedCodePage(path)) {
        choice = {*remembered, CodePageSource::Remembered};
    } else {
        std::optional<CodePage> guess;
        // The guess needs all three; if one is null, the file is read here instead.
        if (sample && header && info) {
            guess = sample->guess(*header, *info);
        } else {
            // A reading of its own, without its messages: the command's own
            // reading gives them.
            struct Sampling : ListVisitor {
                void start(const DbHeader &h, const AppInfoBlock &i, std::uint32_t) override
                {
                    // Copied, because the guess is made only after the reading has ended.
                    header = h;
                    info = i;
                }
                void record(const WorkRecord &record) override { sample.add(record); }
                CodePageSample sample;
                DbHeader header;
                AppInfoBlock info;
            } sampling;
            // A file that does not load gives no guess and no message here; the choice then stays
            // at the default.
            if (ReadListFile(QFile::encodeName(path).toStdString(), sampling).loaded)
                guess = sampling.sample.guess(sampling.header, sampling.info);
        }
        if (guess)
            choice = {*guess, CodePageSource::Guessed};
    }
    // Set in every case, the default included, so no page from an earlier choice lingers.
    SetDatabaseCodePage(choice.page);
    return choice;
}

QString CodePageDescription(const CodePageChoice &choice)
{
    // Stays empty only for a value outside the enumeration; the switch covers each source.
    const char *from = "";
    switch (choice.source) {
    case CodePageSource::Option:
        from = "as --encoding names it";
        break;
    case CodePageSource::Remembered:
        from = "as chosen for this file in Corvane";
        break;
    case CodePageSource::Guessed:
        from = "guessed from its texts; --encoding chooses another";
        break;
    case CodePageSource::Default:
        from = "the default";
        break;
    }
    return QStringLiteral("%1 (%2)").arg(CodePageName(choice.page), QLatin1String(from));
}

} // namespace corvane::cli
