// SPDX-License-Identifier: GPL-3.0-or-later
// What a desktop's file managers make of files once our MIME type is
// installed beside the system's: the shared-mime-info database built from
// both in a scratch folder, asked through GIO, File::MimeInfo and Qt.
#include "support/TestPdb.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace corvane::test {
namespace {

// Builds a MIME database in a scratch folder for each test, writes the six sample files and
// compares the types that outside programs report for them with application/x-corvane-list. SetUp
// copies both XML packages, fills m_environment, has update-mime-database build the cache and only
// then writes the samples. Questions go out as child processes through run(), so the scratch
// folders reach the libraries while the test's own environment stays as it was. typeOf() cuts a
// program's output down to a bare type name, and an empty answer makes the parameterized test
// skip.
constexpr char kListType[] = "application/x-corvane-list";

// The name decides the contents too, through SampleBytes: a name it does not know gets noise, so a
// new sample may need a branch there.
struct Sample {
    const char *name;
    bool list; // ours, or anything else
};

// The List database under both names, and what merely shares its suffix.
const Sample kSamples[] = {
    {"list.pdb", true},     {"list", true},       {"LIST.PDB", true},
    {"protein.pdb", false}, {"noise.pdb", false}, {"reader.pdb", false},
};

QByteArray SampleBytes(const QString &name)
{
    // The three list samples get identical bytes, so they differ in name alone.
    if (name.startsWith(QLatin1String("list"), Qt::CaseInsensitive))
        return QByteArray::fromStdString(
            BuildPdb(SampleHeader(), SampleAppInfo(), {Record(0, {"Dune", "Herbert", ""})}));
    if (name == QLatin1String("protein.pdb"))
        return "HEADER    HYDROLASE                               01-JAN-00   1ABC\n"
               "ATOM      1  N   MET A   1      11.104  13.207   2.100  1.00 20.00           N\n"
               "END\n";
    if (name == QLatin1String("reader.pdb")) {
        // Another handheld application's database: a Doc text.
        PdbImage doc;
        doc.name = "Walden";
        doc.type = "TEXt";
        doc.creator = "REAd";
        doc.records = {{0, "Walden, or Life in the Woods"}};
        return QByteArray::fromStdString(doc.bytes());
    }
    // The size must stay a multiple of four, since the buffer is filled as 32-bit words: 4096
    // bytes make 1024 of them. The fixed seed gives the same bytes on every run.
    QByteArray noise(4096, '\0');
    QRandomGenerator generator(26);
    generator.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    return noise;
}

enum class Asker { Gio, MimeInfo, Qt };

struct AskerCase {
    Asker asker;
    const char *name;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AskerCase; without it a failure would print the parameter as raw bytes.
void PrintTo(const AskerCase &asker, std::ostream *out)
{
    *out << asker.name;
}

class MimeDatabaseTest : public TempDirTest {
protected:
    // A skip or a failed ASSERT returns from here at once, and GoogleTest then leaves out the test
    // body, so no test runs on a half-built database.
    void SetUp() override
    {
        TempDirTest::SetUp();
        const QString system = QStringLiteral("/usr/share/mime/packages/freedesktop.org.xml");
        const QString update =
            QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
        if (!QFile::exists(system) || update.isEmpty())
            GTEST_SKIP() << "shared-mime-info is not installed (no " << qPrintable(system)
                         << " or update-mime-database): scripts/setup-deps installs it";

        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("share/mime/packages"))));
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("home"))));
        ASSERT_TRUE(
            QFile::copy(system, path(QStringLiteral("share/mime/packages/freedesktop.org.xml"))));
        ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_MIME_XML),
                                path(QStringLiteral("share/mime/packages/corvane.xml"))));
        // Only the scratch database, whatever the machine has installed.
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("XDG_DATA_DIRS"), path(QStringLiteral("share")));
        // The user's own data folder is searched besides XDG_DATA_DIRS, so it is pointed at an
        // empty one. Both must be set before the first run(), which hands them on.
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("home")));
        const QString output = run(update, {path(QStringLiteral("share/mime"))});
        // A failure inside run() is recorded but does not stop the test; this check does, and
        // shows the output.
        ASSERT_TRUE(QFile::exists(path(QStringLiteral("share/mime/mime.cache"))))
            << qPrintable(output);

        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("files"))));
        for (const Sample &sample : kSamples)
            WriteFile(file(sample), SampleBytes(QString::fromLatin1(sample.name)));
    }

    QString file(const Sample &sample) const
    {
        return path(QStringLiteral("files/") + QString::fromLatin1(sample.name));
    }

    // The program's standard output; a program that fails fails the test.
    QString run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.start(program, arguments);
        // False when the program could not be started as well as when 30 seconds were not enough.
        // The checks here are not fatal, so the caller still gets whatever was printed.
        EXPECT_TRUE(process.waitForFinished(30000)) << qPrintable(program);
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << qPrintable(program);
        EXPECT_EQ(process.exitCode(), 0)
            << qPrintable(program) << ": " << process.readAllStandardError().constData();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // The type one of the desktop's libraries gives the file, empty where
    // its program is missing.
    QString typeOf(Asker asker, const QString &path)
    {
        switch (asker) {
        case Asker::Gio: {
            const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
            if (gio.isEmpty())
                return QString();
            const QString info = run(gio, {QStringLiteral("info"), QStringLiteral("-a"),
                                           QStringLiteral("standard::content-type"), path});
            const qsizetype at = info.indexOf(QLatin1String("standard::content-type: "));
            // The label is 24 characters long, so for "standard::content-type: text/plain" the cut
            // begins at "text/plain" and ends at the line break. Without the label the whole
            // output is returned, which then shows up in the failure message.
            return at < 0 ? info : info.mid(at + 24).section(u'\n', 0, 0).trimmed();
        }
        case Asker::MimeInfo: {
            const QString mimetype = QStandardPaths::findExecutable(QStringLiteral("mimetype"));
            return mimetype.isEmpty() ? QString() : run(mimetype, {QStringLiteral("-b"), path});
        }
        case Asker::Qt:
            // The probe is named at build time, so it needs no search in PATH as the other two do.
            return run(QStringLiteral(CORVANE_MIME_PROBE), {path});
        }
        return QString();
    }

private:
    // Empty until SetUp fills it; run() gives it to each child.
    QProcessEnvironment m_environment;
};

// The fixture already derives from testing::Test through its base, so only the parameter interface
// is added; TestWithParam would bring in a second Test base.
class MimeTypeTest : public MimeDatabaseTest, public ::testing::WithParamInterface<AskerCase> {};

TEST_P(MimeTypeTest, OnlyAListDatabaseIsOursWhateverItsName)
{
    const AskerCase asker = GetParam();
    // The first sample serves to find out whether the program is there, before the loop would
    // count an empty type as a wrong one.
    if (typeOf(asker.asker, file(kSamples[0])).isEmpty())
        GTEST_SKIP() << asker.name << " is not installed: scripts/setup-deps installs it";
    for (const Sample &sample : kSamples) {
        const QString type = typeOf(asker.asker, file(sample));
        if (sample.list)
            EXPECT_EQ(type.toStdString(), kListType) << sample.name;
        else
            EXPECT_NE(type.toStdString(), kListType) << sample.name;
    }
}

// A file manager shows a List database with an icon of its kind, not the
// blank one of an unknown file.
TEST_F(MimeDatabaseTest, AListDatabaseShowsAnIconOfItsKind)
{
    // The option has to come before the file, as the probe looks for it in its first argument
    // only.
    EXPECT_EQ(
        run(QStringLiteral(CORVANE_MIME_PROBE), {QStringLiteral("--icon"), file(kSamples[0])}),
        QLatin1String("x-office-spreadsheet"));
}

INSTANTIATE_TEST_SUITE_P(Desktops, MimeTypeTest,
                         ::testing::Values(AskerCase{Asker::Gio, "gio (GLib)"},
                                           AskerCase{Asker::MimeInfo, "mimetype (File::MimeInfo)"},
                                           AskerCase{Asker::Qt, "Qt's QMimeDatabase"}),
                         [](const auto &info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so the readable ones in AskerCase, such as "gio (GLib)",
                             // cannot be used.
                             return std::string(info.param.asker == Asker::Gio        ? "Gio"
                                                : info.param.asker == Asker::MimeInfo ? "MimeInfo"
                                                                                      : "Qt");
                         });

} // namespace
} // namespace corvane::test
