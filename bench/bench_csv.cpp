// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-cli import of CSV files whose notes are full of CR LF line breaks,
// in-process. Run: build/bench/corvane_bench --benchmark_filter=Csv
#include "BenchSupport.h"

#include "Cli.h"
#include "CliOutput.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

using namespace corvane;

// records rows, each with a quoted note of about 2 KB in CR LF lines.
QString MakeCsv(int records)
{
    // The count is part of the name, so each size is generated once a run and later calls reuse
    // the file.
    const QString path = BenchDir().filePath(QStringLiteral("notes%1.csv").arg(records));
    if (QFile::exists(path))
        return path;
    std::mt19937 rng(3);
    std::string csv = "Category,Name,Phone,Note\r\n";
    for (int i = 0; i < records; ++i) {
        // The quote opened here closes only after the 60 lines below, so their CR LF belongs to
        // the note and does not end the row. BenchText gives small letters only, so no quote
        // inside needs doubling.
        csv += "Unfiled,Name " + std::to_string(i) + ",+49 " + std::to_string(i) + ",\"";
        for (int line = 0; line < 60; ++line)
            csv += BenchText(rng, 30) + "\r\n";
        csv += "\"\r\n";
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(csv.data(), qint64(csv.size()));
    return path;
}

// Times the whole command, from reading the CSV to writing the database, through the same
// arguments a shell would pass. Each iteration writes to the same output path.
void BM_CsvImport(benchmark::State &state)
{
    const int records = static_cast<int>(state.range(0));
    const QString csv = MakeCsv(records);
    const QString out = BenchDir().filePath(QStringLiteral("fromcsv.pdb"));
    QByteArray said;
    for (auto _ : state) {
        // Emptied each time so that a failure reports this iteration's output alone.
        said.clear();
        cli::CaptureOutput(&said, &said);
        const int status = cli::RunCli({QStringLiteral("import"), csv, QStringLiteral("-o"), out});
        // Comes before the status check so that the path that breaks out passes it too.
        cli::CaptureOutput(nullptr, nullptr);
        if (status != 0) {
            state.SkipWithError(said.constData());
            break;
        }
    }
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(records) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

BENCHMARK(BM_CsvImport)->Arg(2500)->Arg(10000)->Arg(32767)->Unit(benchmark::kMillisecond);

} // namespace
