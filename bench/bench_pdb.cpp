// SPDX-License-Identifier: GPL-3.0-or-later
// Import and export of whole databases, the read-only path and the record
// codec, and the save of the largest database beside a copy of its file.
// Run: build/bench/corvane_bench --benchmark_filter='Import|Export|Read|Largest'
#include "BenchSupport.h"

#include "format/PdbFormat.h"
#include "listfile/ListFile.h"
#include "store/Document.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include <unistd.h>

namespace {

using namespace corvane;

// The documents take file names as bytes, so the path is put into the encoding Qt uses for file
// names on this system.
std::string LocalName(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// Ends the batch of a bench database, saves it as `path` and drops its
// store.
QString SaveAndDrop(Document &doc, const QString &path)
{
    // Expects the batch its callers began and filled; it ends before the save reads the store.
    doc.work().endBatch();
    doc.setPdbFileName(LocalName(path));
    if (!SaveListFile(doc, false, {}).written)
        std::abort();
    doc.work().close();
    // Removed after closing, so the next bench can create a store of the same name in the shared
    // folder.
    doc.work().remove();
    return path;
}

// A database of `records` records with short fields and notes, saved once.
QString MakeDatabase(const QTemporaryDir &dir, int records)
{
    const QString path = dir.filePath(QStringLiteral("db%1.pdb").arg(records));
    // Import, Export and ReadListFile ask for the same sizes, so whichever runs first makes the
    // file and the others reuse it.
    if (QFile::exists(path))
        return path;
    Document doc;
    OpenBenchStore(doc, dir);
    FillNewDatabase(doc);
    // A fixed seed gives the same records in each run, which keeps figures comparable.
    std::mt19937 rng(7);
    doc.work().beginBatch();
    for (int i = 0; i < records; ++i) {
        doc.work().clearBuffer();
        WorkRecord &r = doc.work().buffer();
        // Record 0 gets 98, record 1 gets 3, record 14 gets 16 and record 15 gets 98 again. A
        // third of the records share 98 and the rest spread over ten other numbers.
        r.catNr = static_cast<std::uint8_t>(i % 3 == 0 ? 98 : 2 + i % 15);
        r.field1 = BenchText(rng, 30);
        r.field2 = BenchText(rng, 30);
        r.notes = BenchText(rng, 200);
        doc.work().add();
    }
    return SaveAndDrop(doc, path);
}

void CountRecords(benchmark::State &state, int records)
{
    // The total over all iterations, which kIsRate divides by the measured time: 2,500 records in
    // 4 iterations taking 2 seconds show as 5,000.
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(records) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

// A file into a fresh working store, as Open does.
void BM_Import(benchmark::State &state)
{
    const int records = static_cast<int>(state.range(0));
    const QString path = MakeDatabase(BenchDir(), records);
    for (auto _ : state) {
        // Making the empty store is not part of the figure; only the load is.
        state.PauseTiming();
        Document doc;
        OpenBenchStore(doc, BenchDir());
        doc.setPdbFileName(LocalName(path));
        state.ResumeTiming();
        const bool loaded = LoadListFile(doc).loaded;
        state.PauseTiming();
        doc.work().close();
        // The timer has to run again before the loop goes on or ends. The document is destroyed
        // after this point, so that small part is timed.
        state.ResumeTiming();
        if (!loaded) {
            state.SkipWithError("import failed");
            break;
        }
    }
    CountRecords(state, records);
}

// The store to a file, as Save does: one pass, one buffer, fsync, rename.
void BM_Export(benchmark::State &state)
{
    const int records = static_cast<int>(state.range(0));
    const QString path = MakeDatabase(BenchDir(), records);
    Document doc;
    OpenBenchStore(doc, BenchDir());
    doc.setPdbFileName(LocalName(path));
    // After an error set here the loop runs no iteration, and the store is still closed below.
    if (!LoadListFile(doc).loaded)
        state.SkipWithError("import failed");
    // Renamed after the load so that the saves leave the shared source database as it is.
    doc.setPdbFileName(LocalName(BenchDir().filePath(QStringLiteral("out.pdb"))));
    for (auto _ : state) {
        if (!SaveListFile(doc, false, {}).written) {
            state.SkipWithError("export failed");
            break;
        }
    }
    doc.work().close();
    CountRecords(state, records);
}

// The file into memory, as the read-only commands do.
void BM_ReadListFile(benchmark::State &state)
{
    const int records = static_cast<int>(state.range(0));
    const std::string path = LocalName(MakeDatabase(BenchDir(), records));
    ListContents contents;
    for (auto _ : state) {
        if (!ReadListFile(path, &contents).loaded) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(contents.records.data());
    }
    CountRecords(state, records);
}

// Encodes and decodes 1,000 records in memory on each iteration, with no file or store involved. A
// record counts once for the round trip, so the rate covers both directions together.
void BM_RecordCodec(benchmark::State &state)
{
    std::mt19937 rng(11);
    std::vector<RecordTexts> records(1000);
    for (RecordTexts &r : records)
        r = {BenchText(rng, 120), BenchText(rng, 121), BenchText(rng, 400)};
    for (auto _ : state) {
        for (const RecordTexts &r : records) {
            const std::string bytes = EncodeRecordData(r);
            benchmark::DoNotOptimize(DecodeRecordData(
                reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()));
        }
    }
    state.counters["records/s"] = benchmark::Counter(
        static_cast<double>(records.size()) * state.iterations(), benchmark::Counter::kIsRate);
}

// The largest database as the window's timing makes it: 32,767 records,
// notes of 200 to 4,000 bytes, most short (17.9 MB).
QString MakeLargest(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("largest.pdb"));
    if (QFile::exists(path))
        return path;
    Document doc;
    OpenBenchStore(doc, dir);
    FillNewDatabase(doc);
    std::mt19937 rng(4);
    // The mean is 300, so a typical note has about 500 bytes: a draw of 300.7 gives 200 + 300 =
    // 500, and draws of 3,800 or more are capped at 4,000.
    std::exponential_distribution<double> longer(1.0 / 300);
    doc.work().beginBatch();
    for (int i = 0; i < 32767; ++i) {
        // The note below is built by appending, so without this it would start from what the
        // buffer held for the record before.
        doc.work().clearBuffer();
        WorkRecord &r = doc.work().buffer();
        r.catNr = static_cast<std::uint8_t>(i % 3 == 0 ? 98 : 2 + i % 4);
        r.field1 = BenchText(rng, 30);
        r.field2 = BenchText(rng, 30);
        const auto length = std::min<std::size_t>(4000, 200 + std::size_t(longer(rng)));
        // The blank makes each piece at least one byte long, so the loop ends even when BenchText
        // returns nothing. The last piece may overshoot, and the resize cuts it to length.
        while (r.notes.size() < length)
            r.notes += BenchText(rng, 60) + ' ';
        r.notes.resize(length);
        doc.work().add();
    }
    return SaveAndDrop(doc, path);
}

// Save of the largest database after one edit, as the window does, beside
// its floor: the file copied and waited for on the disk.
void BM_SaveLargest(benchmark::State &state)
{
    const QString path = MakeLargest(BenchDir());
    Document doc;
    OpenBenchStore(doc, BenchDir(), QStringLiteral("save.tps"));
    doc.setPdbFileName(LocalName(path));
    if (!LoadListFile(doc).loaded)
        state.SkipWithError("import failed");
    // The saves go to a second file, since the copy benchmark reads the first one as well.
    doc.setPdbFileName(LocalName(BenchDir().filePath(QStringLiteral("saved.pdb"))));
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Goes round records 1 to 100: k = 0 edits record 1, k = 99 record 100 and k = 100 record
        // 1 again. Each save thus follows a real change, made while the timer is stopped.
        if (!doc.work().reget(1 + (k++ % 100)))
            std::abort();
        doc.work().buffer().notes += 'x';
        if (!doc.work().update())
            std::abort();
        state.ResumeTiming();
        // The store is kept only after the file was written; both steps are timed.
        if (!SaveListFile(doc, false, {}).written || !doc.keepInStore()) {
            state.SkipWithError("save failed");
            break;
        }
    }
    doc.work().close();
}

void BM_CopyLargestAndSync(benchmark::State &state)
{
    const QString path = MakeLargest(BenchDir());
    const QString copy = BenchDir().filePath(QStringLiteral("copy.pdb"));
    for (auto _ : state) {
        QFile from(path);
        QFile to(copy);
        if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        const QByteArray bytes = from.readAll();
        // The flush hands Qt's buffer to the system first, because fsync waits only for data the
        // system already has.
        if (to.write(bytes) != bytes.size() || !to.flush() || ::fsync(to.handle()) != 0)
            std::abort();
    }
}

// Both of these wait for the disk, which costs little processor time, so they are measured by the
// wall clock and can be set side by side.
BENCHMARK(BM_SaveLargest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyLargestAndSync)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Import)->Arg(2500)->Arg(10000)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->Arg(2500)->Arg(10000)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadListFile)->Arg(2500)->Arg(10000)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordCodec);

} // namespace

// Runs the benchmarks that the BENCHMARK lines registered before main began, narrowed by the
// filter on the command line. The Qt application object is made first and outlives them all. A
// benchmark that skips with an error says so in the report, and the exit status stays 0.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
