// SPDX-License-Identifier: GPL-3.0-or-later
// The PDF writer on as many lines as the largest database prints: 775,000
// lines of 90 glyphs on A4 pages, 46 lines a page. Beside the writer, its
// floor: the same page contents pushed through a sink with no compression,
// and the compression alone, on one thread and on the writer's threads.
// Run: QT_QPA_PLATFORM=offscreen build/bench/corvane_bench_print
//      --benchmark_filter=PdfDocument
#include "BenchSupport.h"

#include "pdf/PdfDocument.h"
#include "pdf/StreamCompressor.h"

#include <QFont>
#include <QRawFont>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace corvane;

constexpr int kLines = 775000;
constexpr int kLinesPerPage = 46;
constexpr int kGlyphs = 90;
constexpr int kDistinctLines = 4096;
const QSizeF kA4(595.276, 841.89);

struct Lines {
    QRawFont font;
    std::vector<std::vector<quint32>> glyphs;
    std::vector<std::vector<char32_t>> chars;
};

// Lines like the notes: runs of small letters with blanks between.
const Lines &TheLines()
{
    static Lines lines;
    if (!lines.glyphs.empty())
        return lines;
    lines.font = QRawFont::fromFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    std::mt19937 rng(7);
    for (int i = 0; i < kDistinctLines; ++i) {
        std::string text;
        while (text.size() < std::size_t(kGlyphs))
            text += BenchText(rng, 12) + ' ';
        text.resize(kGlyphs);
        const QString s = QString::fromLatin1(text);
        const QList<quint32> g = lines.font.glyphIndexesForString(s);
        if (g.size() != kGlyphs)
            std::abort();
        lines.glyphs.emplace_back(g.begin(), g.end());
        lines.chars.emplace_back(text.begin(), text.end());
    }
    return lines;
}

// The whole document into a sink that only counts, timing the drawing calls
// on their own: what the caller's thread spends besides waiting for pages.
std::size_t WriteDocument(double *drawSeconds)
{
    const Lines &lines = TheLines();
    std::size_t bytes = 0;
    PdfDocument pdf(
        [&bytes](const char *, std::size_t size) {
            bytes += size;
            return true;
        },
        kA4);
    pdf.setTitle(QStringLiteral("Largest"));
    const int font = pdf.addFont(lines.font);
    if (font < 0)
        std::abort();
    std::chrono::steady_clock::duration drawing{};
    for (int line = 0; line < kLines; ++line) {
        const int row = line % kLinesPerPage;
        if (row == 0)
            pdf.beginPage();
        const std::size_t i = std::size_t(line % kDistinctLines);
        const auto start = std::chrono::steady_clock::now();
        pdf.drawGlyphs(font, 10, QPointF(42.52, 56.7 + 16 * row), lines.glyphs[i].data(),
                       lines.chars[i].data(), kGlyphs);
        drawing += std::chrono::steady_clock::now() - start;
        if (row == kLinesPerPage - 1)
            pdf.endPage();
    }
    if (!pdf.finish())
        std::abort();
    *drawSeconds = std::chrono::duration<double>(drawing).count();
    return bytes;
}

// The page contents exactly as the writer makes them before compressing,
// inflated from its own output.
const std::vector<std::string> &ThePages()
{
    static std::vector<std::string> pages;
    if (!pages.empty())
        return pages;
    QByteArray file;
    {
        const Lines &lines = TheLines();
        PdfDocument pdf(
            [&file](const char *data, std::size_t size) {
                file.append(data, qsizetype(size));
                return true;
            },
            kA4);
        const int font = pdf.addFont(lines.font);
        for (int line = 0; line < kLines; ++line) {
            const int row = line % kLinesPerPage;
            if (row == 0)
                pdf.beginPage();
            const std::size_t i = std::size_t(line % kDistinctLines);
            pdf.drawGlyphs(font, 10, QPointF(42.52, 56.7 + 16 * row), lines.glyphs[i].data(),
                           lines.chars[i].data(), kGlyphs);
        }
        pdf.finish();
    }
    static const QByteArray frame("<< /Length ");
    for (qsizetype at = file.indexOf(frame); at >= 0; at = file.indexOf(frame, at + 1)) {
        const qsizetype lengthEnd = file.indexOf(' ', at + frame.size());
        const qsizetype length =
            file.mid(at + frame.size(), lengthEnd - at - frame.size()).toLongLong();
        const qsizetype data = file.indexOf("stream\n", lengthEnd) + 7;
        QByteArray zlib(4, '\0');
        qToBigEndian(quint32(length * 16), zlib.data());
        zlib += file.mid(data, length);
        const QByteArray raw = qUncompress(zlib);
        if (raw.startsWith("BT\n"))
            pages.emplace_back(raw.constData(), std::size_t(raw.size()));
    }
    if (pages.size() != std::size_t((kLines + kLinesPerPage - 1) / kLinesPerPage))
        std::abort();
    return pages;
}

void BM_PdfDocumentWrite(benchmark::State &state)
{
    std::size_t bytes = 0;
    double draw = 0;
    for (auto _ : state)
        bytes = WriteDocument(&draw);
    state.counters["MB"] = double(bytes) / 1e6;
    state.counters["draw_s"] = draw;
    state.counters["pages"] = double((kLines + kLinesPerPage - 1) / kLinesPerPage);
}

// The floor with no compression: each page's bytes handed to a sink in a
// stream's frame, as the writer hands them once compressed.
void BM_PdfDocumentNoCompression(benchmark::State &state)
{
    const std::vector<std::string> &pages = ThePages();
    std::size_t raw = 0;
    for (auto _ : state) {
        std::string out;
        std::size_t bytes = 0;
        for (const std::string &page : pages) {
            char head[64];
            const int n = std::snprintf(head, sizeof head, "%zu 0 obj\n<< /Length %zu >>\nstream\n",
                                        bytes, page.size());
            out.assign(head, std::size_t(n));
            out += page;
            out += "\nendstream\nendobj\n";
            bytes += out.size();
            benchmark::DoNotOptimize(out.data());
        }
        raw = bytes;
    }
    state.counters["MB"] = double(raw) / 1e6;
}

// Compression alone: qCompress page by page on one thread, and through the
// writer's compressor on `threads` threads.
void BM_PdfDocumentCompressOnly(benchmark::State &state)
{
    const std::vector<std::string> &pages = ThePages();
    const int threads = int(state.range(0));
    std::size_t packed = 0;
    for (auto _ : state) {
        packed = 0;
        if (threads == 0) {
            for (const std::string &page : pages) {
                const QByteArray z = qCompress(reinterpret_cast<const uchar *>(page.data()),
                                               qsizetype(page.size()), StreamCompressor::kLevel);
                packed += std::size_t(z.size()) - 4; // Qt's length prefix
            }
        } else {
            StreamCompressor compressor(threads, StreamCompressor::kLevel);
            QByteArray z;
            for (const std::string &page : pages) {
                compressor.push(page);
                while (compressor.take(&z, false))
                    packed += std::size_t(z.size());
            }
            while (compressor.take(&z, true))
                packed += std::size_t(z.size());
        }
    }
    state.counters["MB"] = double(packed) / 1e6;
}

BENCHMARK(BM_PdfDocumentWrite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PdfDocumentNoCompression)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PdfDocumentCompressOnly)
    ->Arg(0)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
