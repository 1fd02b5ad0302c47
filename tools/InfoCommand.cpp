// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliCodePage.h"
#include "CliOutput.h"
#include "CliSession.h"
#include "Commands.h"

#include "format/PdbFormat.h"
#include "listfile/CodePageSample.h"

#include <array>

namespace corvane::cli {

namespace {

// Prints a summary of a database without changing it. One pass over the file feeds each record to
// a local visitor, which counts by category and collects a text sample. The code page is chosen
// from that sample, the header and the category block, so it can only be settled after the read.
// The lines are then put together and printed in one go, so a failed read prints no partial
// summary.
const char kUsage[] = "Usage: corvane-cli info FILE.pdb [--encoding NAME]\n"
                      "\n"
                      "Shows the database's name, its field labels, the code page its texts\n"
                      "are shown in and where that came from, its categories with the number\n"
                      "of records in each (Unfiled first), and the number of records.\n"
                      "\n"
                      "  --encoding NAME   the code page of the database's texts: windows-1252,\n"
                      "                     -1250, -1251, -1253, -1254, shift_jis, big5, gbk or\n"
                      "                     cp949 (default: the one chosen for the file in\n"
                      "                     Corvane, else the one its texts read best in, as\n"
                      "                     Corvane proposes it, else windows-1252)";

} // namespace

int RunInfo(const QStringList &arguments)
{
    CliArguments args;
    if (const int status =
            ParseCommand(arguments, {QStringLiteral("--encoding")}, 1, kUsage, &args);
        status >= 0)
        return status;

    // Tallies records as they are read, so this function keeps no list of them. The 256 counters
    // cover each value of a one-byte category number, and the {} sets them to zero, which the
    // increments need.
    struct Counting : ListVisitor {
        std::array<long long, 256> counts{};
        long long total = 0;
        CodePageSample sample;
        void record(const WorkRecord &record) override
        {
            ++counts[record.catNr];
            ++total;
            sample.add(record);
        }
    } counting;
    CliSession session;
    if (!session.read(args.positional[0], counting))
        return kExitFailure;
    const Document &doc = session.doc();
    // Has to follow the read: before it, the sample is empty and the document's header and
    // category block are not loaded.
    const CodePageChoice page =
        ChooseCodePage(args, args.positional[0], &counting.sample, &doc.header(), &doc.appInfo());
    const std::array<long long, 256> &counts = counting.counts;
    const long long total = counting.total;

    QStringList lines;
    // Records filed under Unfiled and records with no category are added together in the Unfiled
    // line.
    lines << QStringLiteral("Name: ") + Text(RemoveTrailingBlanks(DatabaseName(doc.header())))
          << QStringLiteral("Field 1: ") + Text(RemoveTrailingBlanks(doc.appInfo().fieldLabel1()))
          << QStringLiteral("Field 2: ") + Text(RemoveTrailingBlanks(doc.appInfo().fieldLabel2()))
          << QStringLiteral("Code page: ") + CodePageDescription(page)
          << QStringLiteral("Categories:")
          << QStringLiteral("  Unfiled: %1").arg(counts[kCategoryUnfiled] + counts[kCategoryNone]);
    // Slot k is stored in records as k + 1, so slot 3 is counted in counts[4]. The loop starts at
    // 1 because the Unfiled line is already written above.
    for (std::size_t k = 1; k < kCategoryCount; ++k) {
        const long long count = counts[k + 1];
        // A slot in use is listed even with no records, a free one only when records still point
        // to it: two records in free slot 3 give "(category 3, without a name): 2". The name and
        // the count go into a single arg() call, so a name that contains "%2" is not taken for a
        // placeholder.
        if (!doc.appInfo().categoryFree(k))
            lines << QStringLiteral("  %1: %2")
                         .arg(Text(CategoryName(doc.appInfo(), std::uint8_t(k + 1))),
                              QString::number(count));
        else if (count > 0)
            lines << QStringLiteral("  (category %1, without a name): %2").arg(k).arg(count);
    }
    lines << QStringLiteral("Records: %1").arg(total);
    PrintOut(lines.join(QLatin1Char('\n')));
    return kExitOk;
}

} // namespace corvane::cli
