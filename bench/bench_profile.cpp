// SPDX-License-Identifier: GPL-3.0-or-later
// Settings reads and writes on a large corvane.ini, as the record form does
// when it restores and saves its placement.
// Run: build/bench/corvane_bench --benchmark_filter=Profile
#include "BenchSupport.h"

#include "platform/Profile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

namespace {

using namespace corvane;

const char *const kPlacementKeys[] = {"Maximize", "XPosit", "YPosit", "Width", "Height"};

// About 10 MB of sections ahead of the ones the program uses.
const QByteArray &LargeIni()
{
    static QByteArray made;
    if (!made.isEmpty())
        return made;
    std::mt19937 rng(5);
    std::string text;
    for (int section = 0; text.size() < 10'000'000; ++section) {
        text += "[Section" + std::to_string(section) + "]\n";
        for (int key = 0; key < 10; ++key)
            text += "Key" + std::to_string(key) + "=" + BenchText(rng, 90) + "\n";
        text += "\n";
    }
    text += "[Global]\nTypeFace=Arial\nFontSize=9\nFontStyle=400\n\n"
            "[UpRecord]\nMaximize=No\nXPosit=10\nYPosit=20\nWidth=300\nHeight=200\n";
    made = QByteArray::fromStdString(text);
    return made;
}

QString WriteIni(const QString &name, const QByteArray &bytes)
{
    const QString path = BenchDir().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// What RestoreWindowPlacement reads.
bool ReadPlacement(const QString &path)
{
    if (ReadProfileInt("UpRecord", "XPosit", "", path) != 10)
        return false;
    for (const char *key : kPlacementKeys)
        benchmark::DoNotOptimize(ReadProfileString("UpRecord", key, "", path));
    return true;
}

// The file has not changed since the last read.
void BM_ProfileReadLarge(benchmark::State &state)
{
    // Written once, and left alone past the time in which another change
    // could keep the file's times, so that it counts as unchanged.
    static const QString path = WriteIni(QStringLiteral("large.ini"), LargeIni());
    static const auto written = std::chrono::steady_clock::now();
    std::this_thread::sleep_until(written + std::chrono::seconds(3));
    for (auto _ : state) {
        if (!ReadPlacement(path)) {
            state.SkipWithError("placement not read");
            break;
        }
    }
}

// Another program rewrites the file before each round of reads.
void BM_ProfileReadLargeChanged(benchmark::State &state)
{
    QByteArray bytes = LargeIni();
    const QString path = WriteIni(QStringLiteral("changed.ini"), bytes);
    char width = '0';
    for (auto _ : state) {
        state.PauseTiming();
        width = width == '9' ? '0' : char(width + 1);
        bytes[bytes.size() - 2] = width;
        WriteIni(QStringLiteral("changed.ini"), bytes);
        state.ResumeTiming();
        if (!ReadPlacement(path)) {
            state.SkipWithError("placement not read");
            break;
        }
    }
}

// What SaveWindowPlacement writes.
void BM_ProfileWriteLarge(benchmark::State &state)
{
    const QString path = WriteIni(QStringLiteral("written.ini"), LargeIni());
    int x = 0;
    for (auto _ : state) {
        for (const char *key : kPlacementKeys)
            WriteProfileInt("UpRecord", key, ++x % 500 + 1, path);
    }
}

BENCHMARK(BM_ProfileReadLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileReadLargeChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileWriteLarge)->Unit(benchmark::kMillisecond);

} // namespace
