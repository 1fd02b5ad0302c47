// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo of one record on the largest database, through the real
// browser window on the offscreen platform: the store's write, the row's
// move in the list and the repaint after it. Prints the median and the
// slowest of RUNS steps for each kind of edit.
// Run: QT_QPA_PLATFORM=offscreen build/bench/corvane_undo_bench [RUNS]
#include "BenchSupport.h"

#include "files/ImportDatabase.h"
#include "format/PdbFormat.h"
#include "platform/ProgramSettings.h"
#include "records/BrowseRecordWindow.h"
#include "records/RecordHistory.h"
#include "rows/BrowseRows.h"
#include "store/Document.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using namespace corvane;

constexpr int kFullStore = 32767;

// Every record with two fields and a note of up to 600 letters, in the
// categories 2 to 16 and Unfiled.
bool FillFullStore(Document &doc)
{
    std::mt19937 rng(7);
    Work &work = doc.work();
    if (!work.beginBatch())
        return false;
    for (int i = 0; i < kFullStore; ++i) {
        WorkRecord record;
        record.catNr = i % 16 == 0 ? kCategoryUnfiled : std::uint8_t(2 + i % 15);
        record.field1 = BenchText(rng, 30);
        record.field2 = BenchText(rng, 30);
        record.notes = BenchText(rng, 600);
        if (!work.queueAdd(record))
            return false;
    }
    return work.finishQueue() && work.endBatch();
}

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// One step and the repaint it causes, in milliseconds.
double TimeStep(RecordHistory &history, bool forward)
{
    QElapsedTimer timer;
    timer.start();
    const bool done = forward ? history.redo() : history.undo();
    QCoreApplication::processEvents();
    if (!done)
        std::abort();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 51;
    QTemporaryDir dir;
    // The working file and the settings file live in the current folder.
    QDir::setCurrent(dir.path());

    Document doc;
    ProgramSettings settings;
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto *browser = new BrowseRecordWindow(doc, settings);
    if (!browser->start(&area, {true, {}, FillFullStore}))
        return 1;
    QCoreApplication::processEvents();
    RecordHistory &history = *browser->history();

    // The edits as the record form completes them, on a record in the middle.
    const BrowseRow middle = browser->rows()->at(browser->rows()->size() / 2);
    if (!doc.work().reget(middle.position))
        return 1;
    const WorkRecord before = doc.work().buffer();

    struct Kind {
        const char *name;
        int request;
    };
    for (const Kind kind : {Kind{"add", kRequestInsert}, Kind{"change", kRequestChange},
                            Kind{"delete", kRequestDelete}}) {
        history.clear();
        RecordOutcome outcome;
        outcome.response = kResponseCompleted;
        std::int64_t position = middle.position;
        if (!doc.work().reget(middle.position))
            return 1;
        if (kind.request == kRequestInsert) {
            doc.work().buffer().field1 = "Kafka";
            doc.work().buffer().notes = "The Trial";
            if (!doc.work().add())
                return 1;
            position = 0;
        } else if (kind.request == kRequestChange) {
            doc.work().buffer().field1 = "Kafka";
            if (!doc.work().update())
                return 1;
        } else {
            // Undo adds it back at a new position, which redo deletes: the
            // middle row is gone for the kinds after this one.
            if (!doc.work().erase())
                return 1;
        }
        outcome.position = kind.request == kRequestDelete ? middle.position : doc.work().position();
        if (kind.request != kRequestDelete)
            outcome.record = doc.work().buffer();
        browser->followStep(kind.request, middle.position, outcome);
        history.record(kind.request, position, before, outcome);

        std::vector<double> undos;
        std::vector<double> redos;
        for (int i = 0; i < runs; ++i) {
            undos.push_back(TimeStep(history, false));
            redos.push_back(TimeStep(history, true));
        }
        std::printf("%-6s undo median %.2f ms, slowest %.2f ms; redo median %.2f ms, slowest "
                    "%.2f ms (%d each, %d records)\n",
                    kind.name, Median(undos), *std::max_element(undos.begin(), undos.end()),
                    Median(redos), *std::max_element(redos.begin(), redos.end()), runs,
                    browser->rows()->size());
    }
    doc.dropChanges();
    browser->close();
    return 0;
}
