// Import and export of whole databases and the record codec.
// Run: build/bench/corvane_bench
#include "BenchSupport.h"

#include "pdb/ExportDatabase.h"
#include "pdb/ImportDatabase.h"
#include "pdb/PdbFormat.h"
#include "widgets/FileDialogs.h"
#include "widgets/MessageBox.h"
#include "store/DocumentState.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

namespace {

using namespace corvane;

QString g_chosen;

// A database of `records` records with short fields and notes, saved once.
QString MakeDatabase(const QTemporaryDir &dir, int records)
{
    const QString path = dir.filePath(QStringLiteral("db%1.pdb").arg(records));
    if (QFile::exists(path))
        return path;
    DocumentState doc;
    OpenBenchStore(doc, dir);
    g_chosen = path;
    ImportDatabase(doc, true, [](DocumentState &) { return true; });
    std::mt19937 rng(7);
    doc.work.beginBatch();
    for (int i = 0; i < records; ++i) {
        doc.work.clearBuffer();
        WorkRecord &r = doc.work.buffer();
        r.catNr = static_cast<std::uint8_t>(i % 3 == 0 ? 98 : 2 + i % 15);
        r.field1 = BenchText(rng, 30);
        r.field2 = BenchText(rng, 30);
        r.notes = BenchText(rng, 200);
        doc.work.add();
    }
    doc.work.endBatch();
    if (!ExportDatabase(doc, false))
        std::abort();
    doc.work.close();
    doc.work.remove();
    return path;
}

void BM_Import(benchmark::State &state)
{
    const int records = static_cast<int>(state.range(0));
    const QString path = MakeDatabase(BenchDir(), records);
    for (auto _ : state) {
        state.PauseTiming();
        DocumentState doc;
        OpenBenchStore(doc, BenchDir());
        g_chosen = path;
        state.ResumeTiming();
        const bool loaded = ImportDatabase(doc, false, {});
        state.PauseTiming();
        doc.work.close();
        state.ResumeTiming();
        if (!loaded) {
            state.SkipWithError("import failed");
            break;
        }
    }
    state.counters["records/s"] = benchmark::Counter(
        static_cast<double>(records) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_Export(benchmark::State &state)
{
    const int records = static_cast<int>(state.range(0));
    const QString path = MakeDatabase(BenchDir(), records);
    DocumentState doc;
    OpenBenchStore(doc, BenchDir());
    g_chosen = path;
    if (!ImportDatabase(doc, false, {}))
        state.SkipWithError("import failed");
    doc.pdbFileName =
        QFile::encodeName(BenchDir().filePath(QStringLiteral("out.pdb"))).toStdString();
    for (auto _ : state) {
        if (!ExportDatabase(doc, false)) {
            state.SkipWithError("export failed");
            break;
        }
    }
    doc.work.close();
    state.counters["records/s"] = benchmark::Counter(
        static_cast<double>(records) * state.iterations(), benchmark::Counter::kIsRate);
}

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

BENCHMARK(BM_Import)->Arg(2000)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->Arg(2000)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordCodec);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SetMessageAnswerer([](const MessageRequest &request) { return request.defaultButton; });
    SetFileDialogAnswerer([](const FileDialogRequest &, QString *path) {
        *path = g_chosen;
        return true;
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
