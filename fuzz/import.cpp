// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a List database file: the import either refuses it with a
// message or loads it, and what it loads saves and loads back the same.
#include "format/PdbCheck.h"
#include "listfile/ListFile.h"
#include "store/Document.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <vector>

namespace {

using namespace corvane;

struct Setup {
    QTemporaryDir dir;
    QString input;
    QString output;

    Setup()
    {
        input = dir.filePath(QStringLiteral("in.pdb"));
        output = dir.filePath(QStringLiteral("out.pdb"));
    }
};

Setup &TheSetup()
{
    static int argc = 1;
    static char name[] = "fuzz_import";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Setup setup;
    return setup;
}

std::vector<WorkRecord> Records(Work &work)
{
    std::vector<WorkRecord> records;
    work.setStorageOrder();
    while (work.next())
        records.push_back(work.buffer());
    return records;
}

bool Load(Document &doc, const QString &path)
{
    doc.setPdbFileName(QFile::encodeName(path).toStdString());
    // A store in memory: the same store code, without a file per input.
    doc.setWorkFileName(Work::kInMemoryName);
    doc.work().setFileName(doc.workFileName());
    if (!doc.work().create() || !doc.work().open())
        std::abort();
    return LoadListFile(doc).loaded;
}

void Unload(Document &doc)
{
    doc.work().close();
    doc.work().remove();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Setup &setup = TheSetup();
    // The checker reads the same untrusted bytes on its own.
    for (const PdbFinding &finding : CheckPdb(data, size)) {
        if (finding.text.empty())
            std::abort();
    }
    {
        QFile file(setup.input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }

    // What a read without a store sees must be what Open stores.
    ListContents read;
    const bool readable = ReadListFile(QFile::encodeName(setup.input).toStdString(), &read).loaded;
    Document doc;
    const bool loaded = Load(doc, setup.input);
    if (loaded != readable)
        std::abort();
    std::int64_t count = 0;
    if (!loaded || !doc.work().count(&count) || count == 0 || count > 32767) {
        Unload(doc);
        return 0;
    }
    const std::vector<WorkRecord> before = Records(doc.work());
    if (before != read.records || !(read.header == doc.header()) || !(read.info == doc.appInfo()))
        std::abort();
    doc.setPdbFileName(QFile::encodeName(setup.output).toStdString());
    if (!SaveListFile(doc, false, {}).written)
        std::abort();
    const std::string name = DatabaseName(doc.header());
    const AppInfoBlock info = doc.appInfo();
    Unload(doc);

    // The saved file read back, without a second store.
    ListContents again;
    if (!ReadListFile(QFile::encodeName(setup.output).toStdString(), &again).loaded)
        std::abort();
    if (before.size() != again.records.size() || DatabaseName(again.header) != name ||
        !(again.info == info))
        std::abort();
    for (std::size_t i = 0; i < before.size(); ++i) {
        const WorkRecord &a = before[i];
        const WorkRecord &b = again.records[i];
        const std::uint8_t category = a.catNr == 0 ? 98 : a.catNr;
        if (a.field1 != b.field1 || a.field2 != b.field2 || a.notes != b.notes ||
            category != b.catNr)
            std::abort();
    }
    return 0;
}
