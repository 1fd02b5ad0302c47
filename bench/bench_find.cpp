// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's find on the largest database: notes of 200 to 4,000 bytes.
// Side by side: the search's pass over every record for a text none holds,
// the next match of a word, a word typed a letter at a time, and the pass
// over the store converting every text that the search replaced.
// Run: build/bench/corvane_bench --benchmark_filter=Find
#include "BenchSupport.h"

#include "platform/AnsiCodec.h"
#include "rows/BrowseRows.h"
#include "rows/RecordSearch.h"
#include "store/Document.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace corvane;

constexpr int kRecords = 32767;

struct FindStore {
    std::unique_ptr<Document> doc;
    std::vector<std::int64_t> positions; // in storage order
};

FindStore &TheStore()
{
    QTemporaryDir &dir = BenchDir();
    static FindStore store;
    if (store.doc)
        return store;
    store.doc = std::make_unique<Document>();
    OpenBenchStore(*store.doc, dir, QStringLiteral("find.tps"));
    Work &work = store.doc->work();
    std::mt19937 rng(5);
    std::uniform_int_distribution<std::size_t> noteLength(200, 4000);
    if (!work.beginBatch())
        std::abort();
    for (int i = 0; i < kRecords; ++i) {
        work.clearBuffer();
        WorkRecord &r = work.buffer();
        r.field1 = BenchText(rng, 30);
        r.field2 = BenchText(rng, 30);
        std::string note;
        const std::size_t length = noteLength(rng);
        while (note.size() < length)
            note += BenchText(rng, 60) + ' ';
        note.resize(length);
        r.notes = note;
        if (i % 500 == 250)
            r.notes += " Quetzal";
        if (!work.add())
            std::abort();
        store.positions.push_back(work.position());
    }
    if (!work.endBatch())
        std::abort();
    return store;
}

// The letters are random, so a word with a q and a z hardly ever occurs.
const QString kAbsent = QStringLiteral("Qzxqzj");
const QString kPlanted = QStringLiteral("quetzal");

// A search's first pass over every record, for a text that no record holds,
// and the look at the other categories after it, which costs no second pass.
void BM_FindFirstPass(benchmark::State &state)
{
    FindStore &store = TheStore();
    std::vector<BrowseRow> rows;
    for (const std::int64_t position : store.positions)
        rows.push_back(BrowseRow{{}, {}, 0, position});
    for (auto _ : state) {
        RecordSearch search;
        if (!search.refresh(store.doc->work()))
            std::abort();
        const RecordSearch::Needle needle = RecordSearch::Prepare(kAbsent);
        const RecordSearch::Match match = search.nextRow(rows, 0, false, true, needle);
        benchmark::DoNotOptimize(match.row);
        benchmark::DoNotOptimize(search.heldOutside(2, needle));
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// F3 through the matches of a word in every 500th record, each from the one
// found before.
void BM_FindNext(benchmark::State &state)
{
    FindStore &store = TheStore();
    std::vector<BrowseRow> rows;
    for (const std::int64_t position : store.positions)
        rows.push_back(BrowseRow{{}, {}, 0, position});
    RecordSearch search;
    if (!search.refresh(store.doc->work()))
        std::abort();
    int row = 0;
    for (auto _ : state) {
        const RecordSearch::Match match =
            search.nextRow(rows, row, false, true, RecordSearch::Prepare(kPlanted));
        row = match.row;
        benchmark::DoNotOptimize(row);
    }
}

// A word typed a letter at a time, each letter's search from the top as the
// find window runs it; the whole word is held by no record.
void BM_FindTypedWord(benchmark::State &state)
{
    FindStore &store = TheStore();
    std::vector<BrowseRow> rows;
    for (const std::int64_t position : store.positions)
        rows.push_back(BrowseRow{{}, {}, 0, position});
    const QString word = QStringLiteral("quetzalcoatl");
    for (auto _ : state) {
        RecordSearch search;
        if (!search.refresh(store.doc->work()))
            std::abort();
        for (qsizetype letters = 1; letters <= word.size(); ++letters) {
            const RecordSearch::Match match =
                search.nextRow(rows, 0, true, true, RecordSearch::Prepare(word.left(letters)));
            benchmark::DoNotOptimize(match.row);
        }
    }
}

// How each search ran before: a pass over the store converting each text.
void BM_FindPassOverTheStore(benchmark::State &state)
{
    Work &work = TheStore().doc->work();
    for (auto _ : state) {
        int found = 0;
        const bool batch = work.beginBatch();
        work.readRecords(Work::ReadOrder::Storage, [&](std::int64_t, const WorkRecord &r) {
            for (const std::string *field : {&r.field1, &r.field2, &r.notes}) {
                if (FromAnsi(*field).contains(kAbsent, Qt::CaseInsensitive)) {
                    ++found;
                    return;
                }
            }
        });
        if (batch)
            work.endBatch();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_FindFirstPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindNext)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindTypedWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindPassOverTheStore)->Unit(benchmark::kMillisecond);

} // namespace
