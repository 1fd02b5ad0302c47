// Import and export of whole databases and the record codec.
// Run: build/bench/corvane_bench
#include "pdb/ExportDatabase.h"
#include "pdb/ImportDatabase.h"
#include "pdb/PdbFormat.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "store/DocumentState.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

namespace {

using namespace corvane;

QString g_chosen;

std::string Text(std::mt19937 &rng, std::size_t maxLength)
{
    std::uniform_int_distribution<std::size_t> length(0, maxLength);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string text(length(rng), ' ');
    for (char &c : text)
        c = static_cast<char>(letter(rng));
    return text;
}

void OpenStore(DocumentState &doc, const QTemporaryDir &dir)
{
    doc.workFileName = QDir(dir.path()).filePath(QStringLiteral("arbeit.tps")).toStdString();
    doc.work.setFileName(doc.workFileName);
    if (!doc.work.create() || !doc.work.open())
        std::abort();
}

// A database of `records` records with short fields and notes, saved once.
QString MakeDatabase(const QTemporaryDir &dir, int records)
{
    const QString path = dir.filePath(QStringLiteral("db%1.pdb").arg(records));
    if (QFile::exists(path))
        return path;
    DocumentState doc;
    OpenStore(doc, dir);
    g_chosen = path;
    ImportDatabase(doc, true, [](DocumentState &) { return true; });
    std::mt19937 rng(7);
    doc.work.beginBatch();
    for (int i = 0; i < records; ++i) {
        doc.work.clearBuffer();
        WorkRecord &r = doc.work.buffer();
        r.catNr = static_cast<std::uint8_t>(i % 3 == 0 ? 98 : 2 + i % 15);
        r.field1 = Text(rng, 30);
        r.field2 = Text(rng, 30);
        r.notes = Text(rng, 200);
        doc.work.add();
    }
    doc.work.endBatch();
    if (!ExportDatabase(doc, false))
        std::abort();
    doc.work.close();
    doc.work.remove();
    return path;
}

QTemporaryDir &Dir()
{
    static QTemporaryDir dir;
    return dir;
}

void BM_Import(benchmark::State &state)
{
    const int records = static_cast<int>(state.range(0));
    const QString path = MakeDatabase(Dir(), records);
    for (auto _ : state) {
        state.PauseTiming();
        DocumentState doc;
        OpenStore(doc, Dir());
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
    const QString path = MakeDatabase(Dir(), records);
    DocumentState doc;
    OpenStore(doc, Dir());
    g_chosen = path;
    if (!ImportDatabase(doc, false, {}))
        state.SkipWithError("import failed");
    doc.pdbFileName = QFile::encodeName(Dir().filePath(QStringLiteral("out.pdb"))).toStdString();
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
        r = {Text(rng, 120), Text(rng, 121), Text(rng, 400)};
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
