// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's find on the largest database: notes of 200 to 4,000 bytes.
// Side by side: the search in memory (a pass that finds nothing, the next
// match, and the read that the first search after a change pays) and the
// pass over the store with a conversion of every text that it replaced,
// and the browser's walk with the look at the other categories after it.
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

void BM_FindPassInMemory(benchmark::State &state)
{
    FindStore &store = TheStore();
    RecordSearch search;
    if (!search.refresh(store.doc->work()))
        std::abort();
    for (auto _ : state) {
        const RecordSearch::Needle needle = RecordSearch::Prepare(kAbsent);
        int found = 0;
        for (const std::int64_t position : store.positions)
            found += search.holds(position, needle) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_FindNextInMemory(benchmark::State &state)
{
    FindStore &store = TheStore();
    RecordSearch search;
    if (!search.refresh(store.doc->work()))
        std::abort();
    std::size_t start = 0;
    for (auto _ : state) {
        const RecordSearch::Needle needle = RecordSearch::Prepare(kPlanted);
        std::size_t row = start;
        while (!search.holds(store.positions[row], needle))
            row = (row + 1) % store.positions.size();
        start = (row + 1) % store.positions.size();
    }
}

// The browser's walk over its rows, and the look at the other categories
// that follows a walk that found nothing (every record lies outside).
void BM_FindRowsAndOutsideInMemory(benchmark::State &state)
{
    FindStore &store = TheStore();
    RecordSearch search;
    if (!search.refresh(store.doc->work()))
        std::abort();
    std::vector<BrowseRow> rows;
    for (const std::int64_t position : store.positions)
        rows.push_back(BrowseRow{{}, {}, 0, position});
    const std::size_t shown = std::size_t(state.range(0));
    rows.resize(shown);
    for (auto _ : state) {
        const RecordSearch::Needle needle = RecordSearch::Prepare(kAbsent);
        const RecordSearch::Match match = search.nextRow(rows, 0, false, true, needle);
        benchmark::DoNotOptimize(match.row);
        benchmark::DoNotOptimize(search.heldOutside(2, needle));
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The first search after a change reads the texts again.
void BM_FindRefresh(benchmark::State &state)
{
    FindStore &store = TheStore();
    for (auto _ : state) {
        RecordSearch search;
        if (!search.refresh(store.doc->work()))
            std::abort();
        benchmark::DoNotOptimize(&search);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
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

BENCHMARK(BM_FindPassInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindNextInMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindRowsAndOutsideInMemory)->Arg(0)->Arg(kRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindPassOverTheStore)->Unit(benchmark::kMillisecond);

} // namespace
