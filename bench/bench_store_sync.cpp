// SPDX-License-Identifier: GPL-3.0-or-later
// What waiting for the disk costs the working store, side by side in one
// run: the open of the largest database (the import into a fresh store and
// the kept document) and a single record's Okay (one update, its own
// commit), under the store's settings and under others forced on every
// connection: those before (no sync at all), the open waiting for the disk
// too, a journal truncated instead of deleted, and a write-ahead log.
// Run: build/bench/corvane_bench --benchmark_filter=StoreSync
#include "BenchSupport.h"

#include "listfile/ListFile.h"
#include "store/Document.h"
#include "store/Work.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

using namespace corvane;

constexpr int kRecords = 32767;

struct Settings {
    const char *name;
    const char *forced;  // run on every new connection; null: the store's own
    bool unsyncedImport; // the open as the program runs it, not waiting for the disk
};

const Settings kSettings[] = {
    {"store", nullptr, true},
    {"before", "PRAGMA journal_mode = DELETE; PRAGMA synchronous = OFF", false},
    {"storeOpenSynced", nullptr, false},
    {"truncateFull", "PRAGMA journal_mode = TRUNCATE; PRAGMA synchronous = FULL", false},
    {"walNormal", "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", false},
};

const char *g_forced = nullptr;

// The store's own journal and sync settings are ignored while others are forced.
int IgnoreSyncPragmas(void *, int action, const char *name, const char *, const char *,
                      const char *)
{
    if (action == SQLITE_PRAGMA && name != nullptr &&
        (sqlite3_stricmp(name, "journal_mode") == 0 || sqlite3_stricmp(name, "synchronous") == 0))
        return SQLITE_IGNORE;
    return SQLITE_OK;
}

int ForceSettings(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    if (g_forced != nullptr) {
        if (sqlite3_exec(db, g_forced, nullptr, nullptr, nullptr) != SQLITE_OK)
            std::abort();
        sqlite3_set_authorizer(db, IgnoreSyncPragmas, nullptr);
    }
    return SQLITE_OK;
}

void Force(const Settings &settings)
{
    static const bool registered = [] {
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(ForceSettings));
        return true;
    }();
    (void)registered;
    g_forced = settings.forced;
}

// The largest database: every record with two fields and a note of 200 to
// 1,600 letters, saved once.
QString LargestFile()
{
    const QString path = QDir(BenchDir().path()).filePath(QStringLiteral("largest.pdb"));
    if (QFileInfo::exists(path))
        return path;
    Document doc;
    OpenBenchStore(doc, BenchDir(), QStringLiteral("largest.tps"));
    FillNewDatabase(doc);
    std::mt19937 rng(3);
    std::uniform_int_distribution<std::size_t> noteLength(200, 1600);
    if (!doc.work().beginBatch())
        std::abort();
    for (int i = 0; i < kRecords; ++i) {
        WorkRecord r;
        r.catNr = static_cast<std::uint8_t>(i % 3 == 0 ? 98 : 2 + i % 15);
        r.field1 = BenchText(rng, 30);
        r.field2 = BenchText(rng, 30);
        const std::size_t length = noteLength(rng);
        while (r.notes.size() < length)
            r.notes += BenchText(rng, 60) + ' ';
        r.notes.resize(length);
        if (!doc.work().queueAdd(r))
            std::abort();
    }
    if (!doc.work().endBatch())
        std::abort();
    doc.setPdbFileName(QFile::encodeName(path).toStdString());
    if (!SaveListFile(doc, false, {}).written)
        std::abort();
    doc.work().close();
    doc.work().remove();
    return path;
}

// The store's part of an open: the import, then the kept document.
bool Open(Document &doc, const QString &path, const Settings &settings)
{
    doc.setPdbFileName(QFile::encodeName(path).toStdString());
    if (settings.unsyncedImport && !doc.work().setDurable(false))
        return false;
    if (!LoadListFile(doc).loaded)
        return false;
    return doc.keepInStore() && doc.work().setDurable(true);
}

void BM_StoreSyncOpen(benchmark::State &state)
{
    const Settings &settings = kSettings[state.range(0)];
    const QString path = LargestFile();
    Force(settings);
    qint64 size = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Document doc;
        OpenBenchStore(doc, BenchDir());
        state.ResumeTiming();
        const bool opened = Open(doc, path, settings);
        state.PauseTiming();
        doc.work().close();
        size = QFileInfo(QFile::decodeName(QByteArray::fromStdString(doc.workFileName()))).size();
        doc.work().remove();
        state.ResumeTiming();
        if (!opened) {
            state.SkipWithError("open failed");
            break;
        }
    }
    Force({});
    state.SetLabel(settings.name);
    state.counters["storeMiB"] = static_cast<double>(size) / (1024.0 * 1024.0);
}

void BM_StoreSyncOkay(benchmark::State &state)
{
    const Settings &settings = kSettings[state.range(0)];
    const QString path = LargestFile();
    Force(settings);
    Document doc;
    OpenBenchStore(doc, BenchDir(), QStringLiteral("okay.tps"));
    if (!Open(doc, path, settings))
        std::abort();
    std::mt19937 rng(9);
    std::uniform_int_distribution<std::int64_t> pick(1, kRecords);
    // The first change after an open that did not wait puts the whole
    // store on the disk.
    const auto start = std::chrono::steady_clock::now();
    if (!doc.work().reget(pick(rng)) || !doc.work().update())
        std::abort();
    state.counters["firstOkayMs"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    for (auto _ : state) {
        if (!doc.work().reget(pick(rng))) {
            state.SkipWithError("read failed");
            break;
        }
        doc.work().buffer().field1 = BenchText(rng, 30);
        if (!doc.work().update()) {
            state.SkipWithError("update failed");
            break;
        }
    }
    doc.work().close();
    doc.work().remove();
    Force({});
    state.SetLabel(settings.name);
}

BENCHMARK(BM_StoreSyncOpen)
    ->ArgName("settings")
    ->DenseRange(0, std::size(kSettings) - 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreSyncOkay)
    ->ArgName("settings")
    ->DenseRange(0, std::size(kSettings) - 1)
    ->Unit(benchmark::kMicrosecond);

} // namespace
