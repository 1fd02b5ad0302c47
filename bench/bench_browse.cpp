// SPDX-License-Identifier: GPL-3.0-or-later
// The record browser's list: refilling it from the working store, inserting
// one row at its sorted place and sorting it the other way.
// Run: build/bench/corvane_bench --benchmark_filter='Browse|Sorted|Sort'
#include "BenchSupport.h"

#include "format/PdbFormat.h"
#include "rows/BrowseRows.h"
#include "store/Document.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace corvane;

constexpr int kFullStore = 32767;   // the most records a database holds
constexpr std::uint8_t kFilter = 5; // one category of the 17 used below

// Field texts as people type them: mostly letters, some capitals and
// blanks, and now and then a text that already occurs or shares its start
// with others, so comparisons often run past the first bytes.
class FieldTexts {
public:
    explicit FieldTexts(unsigned seed) : m_rng(seed)
    {
        for (int i = 0; i < 40; ++i) {
            std::string prefix = BenchText(m_rng, 10);
            prefix.insert(0, 1, char('A' + i % 26));
            m_prefixes.push_back(prefix + ' ');
        }
    }

    std::string next(std::vector<std::string> &seen)
    {
        std::string text;
        const int kind = std::uniform_int_distribution<int>(0, 19)(m_rng);
        if (kind == 0 && !seen.empty()) {
            text = seen[std::uniform_int_distribution<std::size_t>(0, seen.size() - 1)(m_rng)];
        } else if (kind < 8) {
            text = m_prefixes[std::uniform_int_distribution<std::size_t>(0, 39)(m_rng)];
            text += BenchText(m_rng, kMaxLength - text.size());
        } else {
            text = BenchText(m_rng, kMaxLength);
            if (!text.empty() && kind < 14)
                text[0] = char(text[0] - 'a' + 'A');
            if (text.size() > 4 && kind == 14)
                text[text.size() / 2] = ' ';
        }
        seen.push_back(text);
        return text;
    }

    std::uint8_t category()
    {
        const int pick = std::uniform_int_distribution<int>(0, 16)(m_rng);
        return pick == 0 ? kCategoryNone : pick == 1 ? kCategoryUnfiled : std::uint8_t(pick);
    }

    std::mt19937 &rng() { return m_rng; }

private:
    static constexpr std::size_t kMaxLength = 30;
    std::mt19937 m_rng;
    std::vector<std::string> m_prefixes;
};

// A store of `records` random records, filled on first use and kept open
// for the rest of the run.
Work &FilledStore(int records)
{
    // Made first so it outlives the stores that live in it.
    QTemporaryDir &dir = BenchDir();
    static std::map<int, std::unique_ptr<Document>> stores;
    std::unique_ptr<Document> &doc = stores[records];
    if (doc)
        return doc->work();
    doc = std::make_unique<Document>();
    OpenBenchStore(*doc, dir, QStringLiteral("browse%1.tps").arg(records));
    FieldTexts texts(static_cast<unsigned>(records));
    std::vector<std::string> seen1;
    std::vector<std::string> seen2;
    if (!doc->work().beginBatch())
        std::abort();
    for (int i = 0; i < records; ++i) {
        doc->work().clearBuffer();
        WorkRecord &r = doc->work().buffer();
        r.catNr = texts.category();
        r.field1 = texts.next(seen1);
        r.field2 = texts.next(seen2);
        r.notes = BenchText(texts.rng(), 200);
        if (!doc->work().add())
            std::abort();
    }
    if (!doc->work().endBatch())
        std::abort();
    return doc->work();
}

std::vector<BrowseRow> SortedRows(int records)
{
    std::vector<BrowseRow> rows;
    if (!ReadBrowseRows(FilledStore(records), kCategoryAll, &rows))
        std::abort();
    SortBrowseRows(rows, kSortByField1);
    return rows;
}

// What the browser does on a refill; range(1) is the category shown.
void BM_FillBrowseRows(benchmark::State &state)
{
    Work &work = FilledStore(static_cast<int>(state.range(0)));
    const auto category = static_cast<std::uint8_t>(state.range(1));
    BrowseRows model;
    for (auto _ : state) {
        std::vector<BrowseRow> rows;
        if (!ReadBrowseRows(work, category, &rows)) {
            state.SkipWithError("store read failed");
            break;
        }
        SortBrowseRows(rows, kSortByField1);
        model.setRows(std::move(rows));
    }
    state.SetItemsProcessed(state.iterations() * model.size());
}

// The refill in pieces, to see where its time goes.
void BM_ReadBrowseRows(benchmark::State &state)
{
    Work &work = FilledStore(static_cast<int>(state.range(0)));
    std::size_t read = 0;
    for (auto _ : state) {
        std::vector<BrowseRow> rows;
        if (!ReadBrowseRows(work, kCategoryAll, &rows)) {
            state.SkipWithError("store read failed");
            break;
        }
        read = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(read));
}

void BM_SortBrowseRows(benchmark::State &state)
{
    std::vector<BrowseRow> unsorted;
    if (!ReadBrowseRows(FilledStore(static_cast<int>(state.range(0))), kCategoryAll, &unsorted))
        std::abort();
    for (auto _ : state) {
        // Pausing costs microseconds against the sort's milliseconds.
        state.PauseTiming();
        std::vector<BrowseRow> rows = unsorted;
        state.ResumeTiming();
        SortBrowseRows(rows, kSortByField1);
        benchmark::DoNotOptimize(rows.data());
        state.PauseTiming();
        rows.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(unsorted.size()));
}

// Each iteration inserts one row and removes it again so the list keeps its
// size; both are timed, so the figure bounds the insert from above.
void BM_SortedInsert(benchmark::State &state)
{
    BrowseRows model;
    model.setRows(SortedRows(kFullStore));
    FieldTexts texts(99);
    std::vector<std::string> seen1;
    std::vector<std::string> seen2;
    std::vector<BrowseRow> added;
    for (int i = 0; i < 1024; ++i) {
        std::string field1 = texts.next(seen1);
        std::string field2 = texts.next(seen2);
        added.push_back(MakeBrowseRow(field1, field2, texts.category(), kFullStore + 1 + i));
    }
    std::size_t next = 0;
    for (auto _ : state) {
        const int row = model.insertSorted(added[next], kSortByField1);
        model.removeAt(row);
        next = (next + 1) % added.size();
    }
    if (model.size() != kFullStore)
        state.SkipWithError("the list changed its size");
    state.SetItemsProcessed(state.iterations());
}

// Sort by: range(0) 1 switches between the two orders, 0 sorts again in the
// order the rows already have, as a refill does after setting them.
void BM_ApplySortOrder(benchmark::State &state)
{
    const bool toggle = state.range(0) != 0;
    BrowseRows model;
    model.setRows(SortedRows(kFullStore));
    int order = kSortByField1;
    for (auto _ : state) {
        if (toggle)
            order = order == kSortByField1 ? kSortByField2 : kSortByField1;
        model.sortRows(order);
    }
    state.SetItemsProcessed(state.iterations() * model.size());
}

BENCHMARK(BM_FillBrowseRows)
    ->ArgNames({"records", "category"})
    ->ArgsProduct({{2500, 10000, kFullStore}, {kCategoryAll, kFilter}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBrowseRows)->Arg(kFullStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortBrowseRows)->Arg(kFullStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortedInsert)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApplySortOrder)->ArgName("toggle")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
