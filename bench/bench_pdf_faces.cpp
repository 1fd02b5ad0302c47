// SPDX-License-Identifier: GPL-3.0-or-later
// What the faces cost in a PDF export: the file's size, the bytes of the
// embedded faces in it, and the time, for lists of 6 and 50 Latin records,
// of 300 and 2,500 Japanese records, and for the largest list (32,767
// records with notes of up to 4,000 letters). The lists are made in memory,
// so the figures are the export's alone. The Japanese ones take their
// faces from whatever the system falls back on: Noto Sans CJK where
// fonts-noto-cjk is installed, else Droid Sans Fallback; run them with
// FONTCONFIG_FILE=build/tests/pages/without-noto-cjk.conf for the second.
// Run: QT_QPA_PLATFORM=offscreen build/bench/corvane_bench_print
//      --benchmark_filter=PdfFaces
#include "BenchSupport.h"

#include "pages/PdfFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

namespace {

using namespace corvane;

// Common kanji, the most common first; picks favour the front, as text does.
const QString &Kanji()
{
    static const QString kanji = QString::fromUtf8(
        "日一国会人年大十二本中長出三同時政事自行社見月分議後前民生連五発間対上部東者党地合市業内"
        "相方四定今回新場金員九入選立開手米力学問高代明実円関決子動京全目表戦経通外最言氏現理調体化"
        "田当八六約主題下首意法不来作性的要用制治度務強気小七成期公持野協取都和統以機平総加山思家話"
        "世受区領多県続進正安設保改数記院女初北午指権心界支第産結百派点教報済書府活原先共得解名交資"
        "予川向際査勝面委告軍文反元重近千考判認画海参売利組知案道信策集在件団別物側任引使求所次水半"
        "品昨論計死官増係感特情投示変打男基私各始島直両朝革価式確村提運終挙果西勢減台広容必応演電歳"
        "住争談能無再位置企真流格有疑口過局少放税検藤町常校料沢裁状工建語球営空職証土与急止送援供可"
        "役構木割聞身費付施切由説転食比難防補車優夫研収断井何南石足違消境神番規術護展態導鮮備宅害配"
        "副算視条幹独警宮究育席輸訪楽起万着乗店述残想線率病農州武声質念待試族象銀域助労例衛然早張映"
        "限親額監環験追審商葉義伝働形景落欧担好退準賞訴辺造英被株頭技低毎医復仕去姿味負閣韓渡失移差"
        "衆個門写評課末守若脳極種美岡影命含福蔵量望松非撃佐核観察整段横融型白深字答夜製票況音申様財"
        "港識注呼渉達良響阪");
    return kanji;
}

// Japanese as lists hold it: kanji with kana between, now and then a
// comma or a full stop.
QString JapaneseText(std::mt19937 &rng, int length)
{
    std::uniform_real_distribution<double> share(0, 1);
    QString text;
    while (text.size() < length) {
        const double kind = share(rng);
        if (kind < 0.5) {
            const double u = share(rng);
            text += Kanji()[qsizetype(u * u * double(Kanji().size()))];
        } else if (kind < 0.85) {
            text += QChar(0x3041 + int(share(rng) * 83));
        } else if (kind < 0.95) {
            text += QChar(0x30A1 + int(share(rng) * 83));
        } else {
            text += kind < 0.98 ? QChar(0x3001) : QChar(0x3002);
        }
    }
    return text;
}

QString LatinText(std::mt19937 &rng, std::size_t length)
{
    std::string text;
    while (text.size() < length)
        text += BenchText(rng, 12) + ' ';
    text.resize(length);
    return QString::fromLatin1(text);
}

struct Fixture {
    const char *name;
    int records;
    bool japanese;
    int maxNote;
};

const Fixture kFixtures[] = {
    {"latin_6", 6, false, 200},       {"latin_50", 50, false, 200},
    {"japanese_300", 300, true, 200}, {"japanese_2500", 2500, true, 200},
    {"largest", 32767, false, 4000},
};

const PrintJob &TheJob(int index)
{
    static std::vector<PrintJob> jobs(std::size(kFixtures));
    PrintJob &job = jobs[std::size_t(index)];
    if (!job.records.empty())
        return job;
    const Fixture &f = kFixtures[index];
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> noteLength(f.maxNote / 20, f.maxNote);
    if (f.japanese) {
        job = {QString::fromUtf8("住所録"),
               QString::fromUtf8("大阪"),
               QString::fromUtf8("名前"),
               QString::fromUtf8("住所"),
               {}};
        for (int i = 0; i < f.records; ++i)
            job.records.push_back({JapaneseText(rng, 6), JapaneseText(rng, 10),
                                   JapaneseText(rng, noteLength(rng) / 2)});
    } else {
        job = {QStringLiteral("Largest"),
               QStringLiteral("All"),
               QStringLiteral("Field 1"),
               QStringLiteral("Field 2"),
               {}};
        for (int i = 0; i < f.records; ++i)
            job.records.push_back(
                {LatinText(rng, 30), LatinText(rng, 30), LatinText(rng, noteLength(rng))});
    }
    return job;
}

// The stored bytes of the file's embedded faces: the streams of TrueType
// (with /Length1) and CFF (/CIDFontType0C) font files, their /Length given
// in the dictionary (ours) or as an object of its own (Qt's).
qint64 FaceBytes(const QByteArray &file)
{
    qint64 total = 0;
    for (qsizetype at = file.indexOf("stream\n"); at >= 0; at = file.indexOf("stream\n", at + 1)) {
        if (at >= 3 && file.mid(at - 3, 3) == "end")
            continue;
        const qsizetype dict = file.lastIndexOf("obj", at);
        const QByteArray d = file.mid(dict, at - dict);
        if (!d.contains("/Length1") && !d.contains("/CIDFontType0C"))
            continue;
        const qsizetype length = d.indexOf("/Length ");
        QList<QByteArray> words = d.mid(length + 8, 30).simplified().split(' ');
        if (words.size() >= 3 && words[2].startsWith('R')) {
            const QByteArray object = "\n" + words[0] + " 0 obj\n";
            const qsizetype value = file.indexOf(object) + object.size();
            words = file.mid(value, 20).simplified().split(' ');
        }
        total += words.value(0).toLongLong();
    }
    return total;
}

void BM_PdfFaces(benchmark::State &state)
{
    const int index = int(state.range(0));
    const PrintJob &job = TheJob(index);
    const QFont font(QStringLiteral("DejaVu Sans"), 10);
    const QString path = QDir(BenchDir().path()).filePath(QStringLiteral("faces.pdf"));
    for (auto _ : state) {
        QString error;
        if (!WritePdfFile(job, font, true, path, &error))
            std::abort();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray bytes = file.readAll();
    state.SetLabel(kFixtures[index].name);
    state.counters["KB"] = double(bytes.size()) / 1000;
    state.counters["faces_KB"] = double(FaceBytes(bytes)) / 1000;
    // Qt's writer, where it was taken, names itself.
    state.counters["qt_writer"] =
        bytes.contains(QByteArray("/Producer (\xFE\xFF\0Q\0t", 17)) ? 1 : 0;
}

BENCHMARK(BM_PdfFaces)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->UseRealTime();
BENCHMARK(BM_PdfFaces)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace
