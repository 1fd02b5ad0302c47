// SPDX-License-Identifier: GPL-3.0-or-later
// The notes' line breaks on a Japanese list of 2,500 records, counted and
// laid out on the export's pages, and a Latin list of as many for scale:
// the time, the wrapped lines, and the lines that start with a closing mark
// (、。）」 and their kind), which no line may.
// Run: QT_QPA_PLATFORM=offscreen build/bench/corvane_bench_print
//      --benchmark_filter=LineBreaks
#include "BenchSupport.h"

#include "pages/PrintLayout.h"
#include "pages/PrintPaper.h"

#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <vector>

namespace {

using namespace corvane;

constexpr int kLineRecords = 2500;

const QFont &LinesFont()
{
    static const QFont font(QStringLiteral("DejaVu Sans"), 10);
    return font;
}

bool IsClosingMark(char32_t c)
{
    static const QString marks = QString::fromUtf8("、。，．）」』】〕〉》］｝");
    return c < 0x10000 && marks.contains(QChar(char16_t(c)));
}

// Notes as a Japanese list holds them: words, commas and full stops,
// quotations and remarks in brackets.
QString JapaneseNotes(std::mt19937 &rng)
{
    static const QStringList words =
        QString::fromUtf8(
            "東京都 大阪府 京都 会議 資料 確認 予定 担当者 来週 月曜日 打ち合わせ 見積書 "
            "お客様 連絡 変更 対応 報告 提出 締め切り 住所 電話番号 メール 注文 発送 在庫 "
            "価格 支払い 契約 更新 新しい 古い 大きな 小さな ことです できます しました "
            "について として ための よろしく お願いします ありがとうございました")
            .split(u' ');
    std::uniform_int_distribution<int> word(0, int(words.size()) - 1);
    std::uniform_int_distribution<int> length(40, 400);
    std::uniform_int_distribution<int> mark(0, 19);
    QString notes;
    const int target = length(rng);
    while (notes.size() < target) {
        const QString &w = words[word(rng)];
        switch (mark(rng)) {
        case 0:
            notes += QString::fromUtf8("「") + w + QString::fromUtf8("」");
            break;
        case 1:
            notes += QString::fromUtf8("（") + w + QString::fromUtf8("）");
            break;
        default:
            notes += w;
        }
        const int after = mark(rng);
        if (after < 4)
            notes += QString::fromUtf8("、");
        else if (after < 7)
            notes += QString::fromUtf8("。");
    }
    return notes;
}

QString LatinNotes(std::mt19937 &rng)
{
    std::uniform_int_distribution<std::size_t> length(40, 400);
    const std::size_t target = length(rng);
    std::string notes;
    while (notes.size() < target)
        notes += BenchText(rng, 12) + ' ';
    return QString::fromStdString(notes);
}

PrintJob LinesJob(bool japanese)
{
    std::mt19937 rng(28);
    PrintJob job{QStringLiteral("Lines"),
                 QStringLiteral("All"),
                 QStringLiteral("Field 1"),
                 QStringLiteral("Field 2"),
                 {}};
    for (int i = 0; i < kLineRecords; ++i)
        job.records.push_back({QStringLiteral("Record %1").arg(i), QString(),
                               japanese ? JapaneseNotes(rng) : LatinNotes(rng)});
    return job;
}

void BM_LineBreaks(benchmark::State &state)
{
    const PrintJob job = LinesJob(state.range(0) != 0);
    const QSizeF area = PrintPaper().paintRect(QPageLayout::Point).size();
    int lines = 0;
    int closing = 0;
    for (auto _ : state) {
        PrintLayout layout(job, LinesFont(), true, area);
        PrintPage page;
        lines = 0;
        closing = 0;
        for (int index = 0; layout.reach(index); ++index) {
            layout.layOut(index, &page);
            // A line's first run: a notes line's stands at the indent,
            // right of the fields and left of the page number.
            std::map<qreal, const PrintPage::Run *> starts;
            for (const PrintPage::Run &run : page.runs) {
                const PrintPage::Run *&start = starts[run.origin.y()];
                if (!start || run.origin.x() < start->origin.x())
                    start = &run;
            }
            for (const auto &[y, run] : starts) {
                if (run->origin.x() < 1 || run->origin.x() > area.width() / 4 || run->count == 0)
                    continue;
                ++lines;
                closing += IsClosingMark(page.chars[std::size_t(run->first)]);
            }
        }
    }
    state.counters["lines"] = lines;
    state.counters["closing_starts"] = closing;
}

BENCHMARK(BM_LineBreaks)->ArgName("japanese")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
