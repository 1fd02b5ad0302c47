// SPDX-License-Identifier: GPL-3.0-or-later
// A change of the code page: the browser's list shows its rows again in the
// new one. The view asks again only for the rows it shows; this decodes
// every row of the largest database, as many as any view could ask for.
// Run: build/bench/corvane_bench --benchmark_filter=CodePage
#include "platform/AnsiCodec.h"
#include "platform/TextCodec.h"
#include "rows/BrowseRows.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace corvane;

constexpr int kFullStore = 32767; // the most records a database holds

// Rows of 15 double-byte characters (30 bytes) a field: kana and kanji in
// Shift-JIS, which every other code page reads as well, as bytes.
BrowseRows &FullRows()
{
    static BrowseRows *rows = [] {
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> lead(0x88, 0x9F);
        std::uniform_int_distribution<int> trail(0x40, 0x7E);
        auto text = [&] {
            std::string bytes;
            for (int i = 0; i < 15; ++i) {
                bytes.push_back(char(lead(rng)));
                bytes.push_back(char(trail(rng)));
            }
            return bytes;
        };
        std::vector<BrowseRow> all;
        all.reserve(kFullStore);
        for (int i = 0; i < kFullStore; ++i)
            all.push_back(MakeBrowseRow(text(), text(), 1, i + 1));
        auto *model = new BrowseRows;
        model->setRows(std::move(all));
        return model;
    }();
    return *rows;
}

// From Windows-1252 to the code page and back, each change decoding every
// row's two fields.
void BM_CodePageChangeRedecodesEveryRow(benchmark::State &state)
{
    const auto page = CodePage(state.range(0));
    BrowseRows &rows = FullRows();
    TextCodec::Of(page); // built once, at the first use
    std::size_t units = 0;
    bool there = false;
    for (auto _ : state) {
        there = !there;
        SetDatabaseCodePage(there ? page : CodePage::Windows1252);
        rows.showTextsAgain();
        for (int row = 0; row < rows.size(); ++row) {
            for (int column = 0; column < 2; ++column)
                units += std::size_t(rows.data(rows.index(row, column)).toString().size());
        }
    }
    SetDatabaseCodePage(CodePage::Windows1252);
    benchmark::DoNotOptimize(units);
    state.SetItemsProcessed(state.iterations() * kFullStore);
}
BENCHMARK(BM_CodePageChangeRedecodesEveryRow)
    ->Arg(int(CodePage::Windows1251))
    ->Arg(int(CodePage::ShiftJis))
    ->Arg(int(CodePage::Big5))
    ->Arg(int(CodePage::Gbk))
    ->Arg(int(CodePage::Korean))
    ->Unit(benchmark::kMillisecond);

} // namespace
