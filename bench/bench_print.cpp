// SPDX-License-Identifier: GPL-3.0-or-later
// Printing the largest database: 32,767 records with notes of 200 to
// 4,000 bytes (or up to 400, as most lists hold them). The read of the
// shown records from the store, the first page painted through Qt's PDF
// engine, the pages counted and one page laid out and painted as the
// preview shows it, and the whole PDF. Beside them, for scale, what Qt
// costs on the same print: its PDF writer drawing as many lines of plain
// text, and its own preview, which paints every page before the first
// (on the first pages only: on all of them it needs tens of gigabytes).
// The PDF writer's own floor is in bench_pdf_document.cpp.
// Run: QT_QPA_PLATFORM=offscreen build/bench/corvane_bench_print
#include "BenchSupport.h"

#include "pages/PdfFile.h"
#include "pages/PrintLayout.h"
#include "pages/RecordPrinter.h"
#include "rows/BrowseRows.h"
#include "store/Document.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace corvane;

constexpr int kRecords = 32767;

struct PrintStore {
    std::unique_ptr<Document> doc;
    std::vector<BrowseRow> rows; // sorted by Field 1, as the browser shows All
};

PrintStore &TheStore(int maxNote)
{
    static std::map<int, PrintStore> stores;
    PrintStore &store = stores[maxNote];
    if (store.doc)
        return store;
    store.doc = std::make_unique<Document>();
    OpenBenchStore(*store.doc, BenchDir(), QStringLiteral("print%1.tps").arg(maxNote));
    Work &work = store.doc->work();
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::size_t> noteLength(200 * maxNote / 4000, maxNote);
    if (!work.beginBatch())
        std::abort();
    for (int i = 0; i < kRecords; ++i) {
        work.clearBuffer();
        WorkRecord &r = work.buffer();
        r.catNr = 98;
        r.field1 = BenchText(rng, 30);
        r.field2 = BenchText(rng, 30);
        const std::size_t length = noteLength(rng);
        while (r.notes.size() < length)
            r.notes += BenchText(rng, 60) + (i % 7 == 0 ? '\n' : ' ');
        r.notes.resize(length);
        if (!work.add())
            std::abort();
        store.rows.push_back(MakeBrowseRow(r.field1, r.field2, r.catNr, work.position()));
    }
    if (!work.endBatch())
        std::abort();
    SortBrowseRows(store.rows, kSortByField1);
    return store;
}

PrintJob TheJob(int maxNote)
{
    PrintStore &store = TheStore(maxNote);
    PrintJob job{QStringLiteral("Largest"),
                 QStringLiteral("All"),
                 QStringLiteral("Field 1"),
                 QStringLiteral("Field 2"),
                 {}};
    if (!ReadPrintRecords(store.doc->work(), store.rows, &job.records))
        std::abort();
    return job;
}

const QFont &PrintFont()
{
    static const QFont font(QStringLiteral("DejaVu Sans"), 10);
    return font;
}

// A4 pages with the export's margins, written into memory.
struct MemoryPdf {
    MemoryPdf()
    {
        buffer.open(QIODevice::WriteOnly);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    }
    QByteArray bytes;
    QBuffer buffer{&bytes};
    QPdfWriter writer{&buffer};
};

void BM_PrintReadRecords(benchmark::State &state)
{
    PrintStore &store = TheStore(int(state.range(0)));
    for (auto _ : state) {
        std::vector<PrintRecord> records;
        if (!ReadPrintRecords(store.doc->work(), store.rows, &records))
            std::abort();
        benchmark::DoNotOptimize(records.data());
    }
}

void BM_PrintFirstPage(benchmark::State &state)
{
    const PrintJob job = TheJob(int(state.range(0)));
    for (auto _ : state) {
        MemoryPdf pdf;
        RecordPrinter printer(job, PrintFont(), true);
        if (!printer.paint(&pdf.writer, 1))
            std::abort();
    }
}

// What a preview's page count needs: every page measured, none drawn.
void BM_PrintCountPages(benchmark::State &state)
{
    const PrintJob job = TheJob(int(state.range(0)));
    for (auto _ : state) {
        PrintLayout layout(job, PrintFont(), true, QSizeF(510.2, 756.85));
        layout.countAll();
        state.counters["pages"] = double(layout.pageCount());
    }
}

// One page laid out and painted into a picture, as the preview shows it.
void BM_PreviewOnePage(benchmark::State &state)
{
    const PrintJob job = TheJob(int(state.range(0)));
    PrintLayout layout(job, PrintFont(), true, QSizeF(510.2, 756.85));
    layout.countAll();
    PrintPage page;
    QImage image(800, 1130, QImage::Format_ARGB32_Premultiplied);
    int index = 0;
    for (auto _ : state) {
        index = (index + 997) % layout.pageCount();
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(800 / 510.2, 800 / 510.2);
        layout.layOut(index, &page);
        PaintPrintPage(painter, layout.faces(), page);
    }
}

void BM_PdfAllRecords(benchmark::State &state)
{
    const PrintJob job = TheJob(int(state.range(0)));
    const QString path = QDir(BenchDir().path()).filePath(QStringLiteral("all.pdf"));
    for (auto _ : state) {
        QString error;
        if (!WritePdfFile(job, PrintFont(), true, path, &error))
            std::abort();
    }
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
}

// The same number of lines, cut at a fixed length and drawn one under the
// other: what Qt's PDF writer itself costs.
void BM_PdfFloor(benchmark::State &state)
{
    const PrintJob job = TheJob(int(state.range(0)));
    QStringList lines;
    for (const PrintRecord &record : job.records) {
        lines << record.field1() + QLatin1String("    ") + record.field2();
        const QString notes = record.notes();
        for (qsizetype at = 0; at < notes.size(); at += 95)
            lines << notes.mid(at, 95);
    }
    for (auto _ : state) {
        MemoryPdf pdf;
        QPdfWriter &writer = pdf.writer;
        QPainter painter(&writer);
        painter.setFont(PrintFont());
        const qreal line = QFontMetricsF(PrintFont(), &writer).lineSpacing();
        qreal y = line;
        for (const QString &text : lines) {
            if (y > writer.height()) {
                writer.newPage();
                y = line;
            }
            painter.drawText(QPointF(0, y), text);
            y += line;
        }
        painter.end();
        benchmark::DoNotOptimize(pdf.bytes.data());
    }
    state.counters["lines"] = double(lines.size());
}

// Qt's preview, as Print Preview would show it: it has every page painted
// before it shows the first, and keeps them all, 2 to 3 MB a page. The
// whole print (20,000 pages of long notes) would need over 20 GB, so it
// gets the first pages only; the time per page is the figure to compare.
constexpr int kQtPreviewPages = 300;

void BM_QtPreviewPages(benchmark::State &state)
{
    const PrintJob job = TheJob(int(state.range(0)));
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewWidget preview(&printer);
        RecordPrinter pages(job, PrintFont(), true);
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested,
                         [&pages](QPrinter *target) { pages.paint(target, kQtPreviewPages); });
        preview.updatePreview();
        state.counters["pages"] = double(preview.pageCount());
        state.counters["per_page"] = benchmark::Counter(
            double(preview.pageCount()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

BENCHMARK(BM_PrintReadRecords)->Arg(4000)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintFirstPage)->Arg(4000)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintCountPages)->Arg(4000)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewOnePage)->Arg(4000)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfAllRecords)->Arg(4000)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_QtPreviewPages)->Arg(4000)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PdfFloor)->Arg(4000)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Fonts, painting and the preview need the GUI; no screen is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
