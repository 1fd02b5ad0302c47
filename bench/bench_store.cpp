// SPDX-License-Identifier: GPL-3.0-or-later
// The working store's bulk paths: loading a whole database in one batch and
// reading every record once, as opening and saving a file do.
// Run: build/bench/corvane_bench --benchmark_filter=Store
#include "BenchSupport.h"

#include "store/Document.h"
#include "store/Work.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace corvane;

// Records as an import gives them: ascending offsets, texts and notes of
// 100 to 200 bytes, a mix of categories.
const std::vector<WorkRecord> &BenchRecords(int count)
{
    // The cache is keyed by count and keeps each list for the life of the process. A std::map does
    // not move its elements, so a reference returned for 2500 stays valid when 10000 is added.
    static std::map<int, std::vector<WorkRecord>> made;
    std::vector<WorkRecord> &records = made[count];
    if (!records.empty())
        return records;
    // Seeding with the count makes the same records in each run, so timings of one size compare
    // like with like.
    std::mt19937 rng(count);
    std::uniform_int_distribution<std::size_t> extra(0, 100);
    // Offsets run without gaps: each record starts where the one before it ends. For 2500 records
    // the first is at 80 + 20000 = 20080.
    std::int32_t offset = 80 + 8 * count;
    for (int i = 0; i < count; ++i) {
        WorkRecord r;
        r.offset = offset;
        // Every third record gets 98. The others never see i % 15 at a multiple of 3, so they
        // spread over ten values from 3 to 16: i = 1 gives 3, i = 14 gives 16.
        r.catNr = static_cast<std::uint8_t>(i % 3 == 0 ? 98 : 2 + i % 15);
        r.field1 = BenchText(rng, 30);
        r.field2 = BenchText(rng, 30);
        r.notes = std::string(100, 'n') + BenchText(rng, extra(rng));
        // Summed only after the three texts are set. Fields of 30 bytes each and notes of 150 give
        // 3 + 30 + 30 + 150 + 3 = 216.
        r.recSize =
            static_cast<std::int32_t>(3 + r.field1.size() + r.field2.size() + r.notes.size() + 3);
        offset += r.recSize;
        records.push_back(std::move(r));
    }
    return records;
}

// One batch; queued, the records go in in groups and the keys are built at
// the end, as the import adds them.
bool AddAll(Work &work, const std::vector<WorkRecord> &records, bool queued = true)
{
    if (!work.beginBatch())
        return false;
    for (const WorkRecord &r : records) {
        // add() takes its record from the work buffer, so it is copied there first; queueAdd() is
        // handed the record itself.
        if (!queued)
            work.buffer() = r;
        if (!(queued ? work.queueAdd(r) : work.add())) {
            work.rollback();
            return false;
        }
    }
    // The result counts as much as those of the adds, since queued records get their keys only at
    // the end.
    return work.endBatch();
}

// Times AddAll into a newly opened store on each iteration, with the opening, the closing and the
// look at the file's size off the clock.
void BM_StoreBulkAdd(benchmark::State &state)
{
    // Made before the loop, so generating the texts is not timed.
    const std::vector<WorkRecord> &records = BenchRecords(static_cast<int>(state.range(0)));
    qint64 fileSize = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Document doc;
        OpenBenchStore(doc, BenchDir());
        state.ResumeTiming();
        const bool added = AddAll(doc.work(), records, state.range(1) != 0);
        state.PauseTiming();
        doc.work().close();
        fileSize = QFileInfo(QString::fromStdString(doc.workFileName())).size();
        state.ResumeTiming();
        // SkipWithError does not leave the loop by itself, hence the break.
        if (!added) {
            state.SkipWithError("add failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["fileMiB"] = static_cast<double>(fileSize) / (1024.0 * 1024.0);
}

// A filled store of that many records, made once and reopened per benchmark.
void OpenFilledStore(Document &doc, int count)
{
    const QString fileName = QStringLiteral("filled%1.tps").arg(count);
    // The library may call a benchmark several times while it settles the iteration count; finding
    // the file by name spares refilling it. Both paths return with the store open, and the caller
    // closes it.
    if (QFileInfo::exists(QDir(BenchDir().path()).filePath(fileName))) {
        doc.setWorkFileName(QDir(BenchDir().path()).filePath(fileName).toStdString());
        doc.work().setFileName(doc.workFileName());
        if (!doc.work().open())
            std::abort();
        return;
    }
    OpenBenchStore(doc, BenchDir(), fileName);
    if (!AddAll(doc.work(), BenchRecords(count)))
        std::abort();
}

// Reads the second benchmark argument, offsetKey, for both reading benchmarks.
Work::ReadOrder OrderOf(const benchmark::State &state)
{
    return state.range(1) != 0 ? Work::ReadOrder::OffsetKey : Work::ReadOrder::Storage;
}

// The store is opened, and if need be filled, before the loop, so only the passes are timed.
// Summing the text sizes gives each pass a result that DoNotOptimize keeps alive.
void BM_StoreReadRecords(benchmark::State &state)
{
    Document doc;
    OpenFilledStore(doc, static_cast<int>(state.range(0)));
    const Work::ReadOrder order = OrderOf(state);
    for (auto _ : state) {
        std::size_t bytes = 0;
        const bool read =
            doc.work().readRecords(order, [&bytes](std::int64_t, const WorkRecord &r) {
                bytes += r.field1.size() + r.field2.size() + r.notes.size();
            });
        benchmark::DoNotOptimize(bytes);
        if (!read) {
            state.SkipWithError("read failed");
            break;
        }
    }
    doc.work().close();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same pass record by record with next(), in a batch as a save reads,
// for comparison.
void BM_StoreNextPass(benchmark::State &state)
{
    Document doc;
    OpenFilledStore(doc, static_cast<int>(state.range(0)));
    const bool offsetKey = OrderOf(state) == Work::ReadOrder::OffsetKey;
    for (auto _ : state) {
        std::size_t bytes = 0;
        // The batch and the order are set anew for each pass, because the one before ran to the
        // end of the records. Both calls are part of the measured time.
        if (!doc.work().beginBatch() ||
            !(offsetKey ? doc.work().setOffsetKeyOrder() : doc.work().setStorageOrder())) {
            state.SkipWithError("order failed");
            break;
        }
        while (doc.work().next()) {
            const WorkRecord &r = doc.work().buffer();
            bytes += r.field1.size() + r.field2.size() + r.notes.size();
        }
        benchmark::DoNotOptimize(bytes);
        // next() returns false at the end and on a failure alike; only the error number tells them
        // apart. It is checked before endBatch(), which is called only after a complete pass.
        if (doc.work().lastError().number != kErrEndOfFile || !doc.work().endBatch()) {
            state.SkipWithError("read failed");
            break;
        }
    }
    doc.work().close();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The product gives six runs: three sizes, each added one by one (0) and queued (1).
BENCHMARK(BM_StoreBulkAdd)
    ->ArgNames({"records", "queued"})
    ->ArgsProduct({{2500, 10000, 32767}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreReadRecords)
    ->ArgNames({"records", "offsetKey"})
    ->ArgsProduct({{2500, 10000, 32767}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreNextPass)
    ->ArgNames({"records", "offsetKey"})
    ->ArgsProduct({{2500, 10000, 32767}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace
