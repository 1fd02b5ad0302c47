// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Profile.h"

#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <chrono>
#include <climits>
#include <cstdio>
#include <iterator>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace corvane {
namespace {

// Checks reading and writing of INI-style settings files through ReadProfileString, ReadProfileInt
// and their writing counterparts, and how ProfilePath turns a name into a location. Tests put
// exact bytes on disk, call one of these functions, and compare the value returned or the whole
// file byte for byte. Many tables reuse a single file, so their rows set it anew. Later tests
// change files directly between calls, because the reader holds a file between accesses and must
// still notice. The environment variable, Qt's test mode and the current folder are shared by the
// whole process.
class ProfileTest : public test::TempDirTest {
protected:
    QString file() const { return path(QStringLiteral("test.ini")); }

    // Writes past the profile functions, so to them it looks like a change made by another
    // program.
    void setContent(const QByteArray &bytes) const { WriteFile(file(), bytes); }
    QByteArray content() const { return ReadFile(file()); }
};

TEST_F(ProfileTest, MissingFileGivesTheDefault)
{
    EXPECT_EQ(ReadProfileString("Main", "Key", "dflt", file()), "dflt");
    // The default of ReadProfileInt is text and goes through the same number parsing as a stored
    // value, which is why an empty one gives 0.
    EXPECT_EQ(ReadProfileInt("Main", "Key", "17", file()), 17);
    EXPECT_EQ(ReadProfileInt("Main", "Key", "", file()), 0);
    EXPECT_FALSE(QFile::exists(file())) << "reading must not create the file";
}

// A key counts only inside a section of the wanted name, but the search does not end with the
// first such section: in the repeated section row [Main] lacks Key and the later [main] supplies
// it. A key that is present with an empty value wins over the default.
TEST_F(ProfileTest, ReadsWithProfileSemantics)
{
    // Both lengths lie above the limits of 1023 for values and 63 for names. The file holds the
    // key with 63 letters and the lookup asks with 70, so the two meet only if the name asked for
    // is cut too.
    const QByteArray longValue(1100, 'v');
    const QByteArray longKey(70, 'k');
    const struct {
        const char *what;
        QByteArray file;
        QString section, key, defaultValue, expected;
    } cases[] = {
        {"plain", "[Main]\nKey=abc\n", "Main", "Key", "d", "abc"},
        {"missing section", "[Other]\nKey=abc\n", "Main", "Key", "d", "d"},
        {"missing key", "[Main]\nOther=abc\n", "Main", "Key", "d", "d"},
        {"key of another section", "[Main]\n[Next]\nKey=abc\n", "Main", "Key", "d", "d"},
        {"key before any section", "Key=abc\n[Main]\n", "Main", "Key", "d", "d"},
        {"names ignore letter case", "[MAIN]\nxposit=5\n", "Main", "XPosit", "d", "5"},
        {"blanks after the names", "[Main]\nKey=abc\n", "Main  ", "Key \t", "d", "abc"},
        {"blanks in the file", "  [ Main ]  \n  Key  =  abc  \n", "Main", "Key", "d", "abc"},
        {"default loses its trailing blanks", "", "Main", "Key", "dflt   ", "dflt"},
        {"empty value is a value", "[Main]\nKey=\n", "Main", "Key", "d", ""},
        {"comment is no key", "[Main]\n;Key=abc\n", "Main", "Key", "d", "d"},
        {"line without equals is no key", "[Main]\nKey\n", "Main", "Key", "d", "d"},
        {"first of two keys", "[Main]\nKey=1\nKey=2\n", "Main", "Key", "d", "1"},
        {"repeated section", "[Main]\nA=1\n[X]\n[main]\nKey=2\n", "Main", "Key", "d", "2"},
        {"equals in the value", "[Main]\nKey=a=b\n", "Main", "Key", "d", "a=b"},
        {"comment after section", "[Main] ; frame\nKey=abc\n", "Main", "Key", "d", "abc"},
        {"CR LF lines", "[Main]\r\nKey=abc\r\nNext=1\r\n", "Main", "Key", "d", "abc"},
        {"no final line break", "[Main]\nKey=abc", "Main", "Key", "d", "abc"},
        {"UTF-8 text", "[Main]\nKey=Gr\xc3\xbc\xc3\x9f\x65\n", "Main", "Key", "d",
         QStringLiteral("Gr\u00fc\u00dfe")},
        {"byte order mark", "\xef\xbb\xbf[Main]\nKey=abc\n", "Main", "Key", "d", "abc"},
        {"value cut to 1023", "[Main]\nKey=" + longValue + "\n", "Main", "Key", "d",
         QString(1023, u'v')},
        {"key name cut to 63", "[Main]\n" + longKey.left(63) + "=x\n", "Main",
         QString::fromLatin1(longKey), "d", "x"},
    };
    for (const auto &c : cases) {
        setContent(c.file);
        EXPECT_EQ(ReadProfileString(c.section, c.key, c.defaultValue, file()), c.expected)
            << c.what;
    }
}

// Digits are read after an optional sign up to the first other character: 12abc gives 12, and 0x10
// gives 0 because reading stops at the x. Numbers out of range end at INT_MAX or INT_MIN instead
// of wrapping round.
TEST_F(ProfileTest, ReadsNumbersLikeGetPrivateProfileInt)
{
    const struct {
        QByteArray stored;
        int expected;
    } cases[] = {
        {"12", 12},
        {"-5", -5},
        {"+3", 3},
        {"  7", 7},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"0x10", 0},
        {"007", 7},
        {"1.9", 1},
        {"- 4", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
    };
    for (const auto &c : cases) {
        setContent("[Main]\nKey=" + c.stored + "\n");
        // The default 99 appears in no expected result: a key that exists without a usable number
        // gives 0, not the default.
        EXPECT_EQ(ReadProfileInt("Main", "Key", "99", file()), c.expected) << c.stored.data();
    }
    setContent("[Main]\n");
    // With the key missing the default counts, and it is parsed alike, so the x in the next check
    // gives 0.
    EXPECT_EQ(ReadProfileInt("Main", "Key", "42", file()), 42);
    EXPECT_EQ(ReadProfileInt("Main", "Key", "x", file()), 0);
}

#ifdef Q_OS_WIN
// A file written from nothing takes the platform's line ending, while an existing file keeps its
// own. NL therefore stands only in results that start without a file, and it must stay a plain
// literal because it is joined to its neighbours by the compiler.
#define NL "\r\n"
#else
#define NL "\n"
#endif

TEST_F(ProfileTest, WritesKeepEverythingElseAsItWas)
{
    // An added key goes after the last line of its section, before the blank line that separates
    // the next one, and a new section gets such a blank line ahead of it. For an existing key
    // everything up to the equals sign stays and everything after it is replaced: "KEY = old"
    // becomes "KEY =new". A CR LF pair inside a value turns into one blank, not two.
    const struct {
        const char *what;
        QByteArray before;
        QString section, key, value;
        QByteArray after;
    } cases[] = {
        {"new file", "", "Main", "Key", "1", "[Main]" NL "Key=1" NL},
        {"new key at the end of its section", "[A]\nx=1\n\n[B]\ny=2\n", "a", "z", "3",
         "[A]\nx=1\nz=3\n\n[B]\ny=2\n"},
        {"new section at the end of the file", "[A]\nx=1\n", "B", "y", "2",
         "[A]\nx=1\n\n[B]\ny=2\n"},
        {"existing key keeps its spelling, comments stay",
         "; top\n[a]\nKEY = old\n; note\nother=9\n", "A", "key", "new",
         "; top\n[a]\nKEY =new\n; note\nother=9\n"},
        {"no final line break", "[A]\nx=1", "A", "y", "2", "[A]\nx=1\ny=2\n"},
        {"CR LF file stays CR LF", "[A]\r\nx=1\r\n", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n"},
        {"trailing blanks removed", "", "A  ", "k \t", "v  ", "[A]" NL "k=v" NL},
        {"line breaks in the value become blanks", "[A]\n", "A", "k", "a\nb\r\nc\rd",
         "[A]\nk=a b c d\n"},
        {"bytes that are not UTF-8 stay", "[A]\nname=\xe9t\xe9\n", "A", "k", "1",
         "[A]\nname=\xe9t\xe9\nk=1\n"},
        {"byte order mark stays", "\xef\xbb\xbf[A]\nx=1\n", "A", "x", "2",
         "\xef\xbb\xbf[A]\nx=2\n"},
        {"first of repeated sections", "[A]\nx=1\n[B]\n[A]\ny=2\n", "A", "z", "3",
         "[A]\nx=1\nz=3\n[B]\n[A]\ny=2\n"},
        {"UTF-8 value", "", "A", "k", QStringLiteral("\u20ac\u4e2d"),
         "[A]" NL "k=\xe2\x82\xac\xe4\xb8\xad" NL},
        {"value cut to 1023", "", "A", "k", QString(1030, u'v'),
         "[A]" NL "k=" + QByteArray(1023, 'v') + NL},
        {"names cut to 63", "", QString(70, u's'), QString(70, u'k'), "1",
         "[" + QByteArray(63, 's') + "]" NL + QByteArray(63, 'k') + "=1" NL},
    };
    for (const auto &c : cases) {
        // An empty starting text means no file at all, so what the previous row left must go
        // first.
        QFile::remove(file());
        if (!c.before.isEmpty())
            setContent(c.before);
        EXPECT_TRUE(WriteProfileString(c.section, c.key, c.value, file())) << c.what;
        // The whole file is compared, so a change to any other line, line ending or undecodable
        // byte would show.
        EXPECT_EQ(content(), c.after) << c.what;
    }
}

// The settings file goes through the program's one writer: a settings file
// kept elsewhere behind a link (a folder of dotfiles) stays linked, and one
// of another owner (a shared account's) keeps its owner and mode.
TEST_F(ProfileTest, AWriteKeepsTheLinkTheOwnerAndTheMode)
{
    ASSERT_TRUE(QDir().mkpath(path("dotfiles")));
    const QString real = path("dotfiles/corvane.ini");
    WriteFile(real, "[A]\nx=1\n");
    // Giving a file to another owner needs root, so without it only the link and the mode are
    // checked.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(real).constData(), 4321, 4322), 0);
    }
    // Under the common umask 022 a newly created file would get 0644 or less, never the read bit
    // for others without the one for the group. Mode 0604 thus reveals a replacement that did not
    // take over the old mode.
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0604), 0);
    ASSERT_TRUE(QFile::link(real, file()));

    EXPECT_TRUE(WriteProfileString("A", "y", "2", file()));
    EXPECT_TRUE(QFileInfo(file()).isSymLink());
    // The text has to arrive in the file behind the link; a link replaced by a plain file would
    // leave this one at its old content.
    EXPECT_EQ(ReadFile(real), "[A]\nx=1\ny=2\n");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &info), 0);
    // The mask drops the file type bits, which st_mode carries along with the permissions.
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    if (root) {
        EXPECT_EQ(info.st_uid, 4321u);
        EXPECT_EQ(info.st_gid, 4322u);
    }
    // Hidden entries are listed too, so a temporary file with a leading dot left beside the target
    // would also be found.
    EXPECT_EQ(
        QDir(path("dotfiles")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"corvane.ini"});
}

TEST_F(ProfileTest, WrittenValuesReadBack)
{
    // 1022 letters and a surrogate pair make 1024 UTF-16 units. The limit of 1023 falls between
    // the two halves, so the whole pair is dropped and 1022 units remain.
    const QString cut = QString(1022, u'x') + QString::fromUcs4(U"\U0001F600");
    const struct {
        QString value, expected;
    } cases[] = {
        {"MS Sans Serif", "MS Sans Serif"},
        {"", ""},
        {"a=b;c[d]", "a=b;c[d]"},
        {"two\nlines", "two lines"},
        {QStringLiteral("\u00e9\u20ac"), QStringLiteral("\u00e9\u20ac")},
        {cut, QString(1022, u'x')}, // a surrogate pair is never split
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(WriteProfileString("S", "K", c.value, file()));
        EXPECT_EQ(ReadProfileString("S", "K", "d", file()), c.expected);
    }
    // Numbers are stored as decimal text, so the same entry can be read as a string and as a
    // number.
    ASSERT_TRUE(WriteProfileInt("S", "N", -12, file()));
    EXPECT_EQ(ReadProfileString("S", "N", "", file()), "-12");
    EXPECT_EQ(ReadProfileInt("S", "N", "", file()), -12);
}

TEST_F(ProfileTest, KeysAppearInTheOrderWritten)
{
    for (const char *key : {"Maximize", "XPosit", "YPosit", "Width", "Height"})
        ASSERT_TRUE(WriteProfileString("Main", key, "1", file()));
    // Names match without regard to case, so this changes the second line in place: neither its
    // position nor its spelling XPosit may change.
    ASSERT_TRUE(WriteProfileString("Main", "xposit", "2", file()));
    EXPECT_EQ(content(),
              "[Main]" NL "Maximize=1" NL "XPosit=2" NL "YPosit=1" NL "Width=1" NL "Height=1" NL);
}

TEST_F(ProfileTest, ValueCannotInjectALine)
{
    // Unless the line breaks were replaced, this value would open a section of its own and plant a
    // key in it.
    ASSERT_TRUE(WriteProfileString("A", "k", "x\n[Evil]\r\nk=1", file()));
    EXPECT_EQ(ReadProfileString("Evil", "k", "none", file()), "none");
    EXPECT_EQ(ReadProfileString("A", "k", "", file()), "x [Evil] k=1");
    // One line feed ends the section line and one the key line. The count is the same with CR LF
    // endings.
    EXPECT_EQ(content().count('\n'), 2);
}

// Such names could not be found again or would be read as something else: a key with an equals
// sign would be split at it, and one that starts with a semicolon would be a comment. A section of
// blanks counts as empty since trailing blanks are removed.
TEST_F(ProfileTest, NamesThatWouldCorruptTheFileAreRefused)
{
    const QByteArray before = "[A]\nx=1\n";
    const struct {
        const char *what;
        QString section, key;
    } cases[] = {
        {"empty section", "", "k"},        {"blank section", "   ", "k"},
        {"] in section", "a]b", "k"},      {"line break in section", "a\nb", "k"},
        {"CR in section", "a\rb", "k"},    {"empty key", "A", ""},
        {"= in key", "A", "a=b"},          {"line break in key", "A", "a\nb"},
        {"key like a section", "A", "[x"}, {"key like a comment", "A", ";x"},
    };
    for (const auto &c : cases) {
        setContent(before);
        EXPECT_FALSE(WriteProfileString(c.section, c.key, "v", file())) << c.what;
        EXPECT_EQ(content(), before) << c.what;
        // Reading with the same names is allowed and simply gives the default.
        EXPECT_EQ(ReadProfileString(c.section, c.key, "d", file()), "d") << c.what;
    }
}

TEST_F(ProfileTest, FailedWriteChangesNothing)
{
    // The target is a folder: nothing can replace it.
    const QString folder = path("taken.ini");
    // The inner folder keeps the target from being empty, so a rename cannot replace it, and it
    // shows afterwards that nothing was deleted.
    ASSERT_TRUE(QDir().mkpath(folder + "/inside"));
    EXPECT_FALSE(WriteProfileString("A", "k", "v", folder));
    EXPECT_TRUE(QFileInfo(folder + "/inside").isDir());
    EXPECT_EQ(ReadProfileString("A", "k", "d", folder), "d");

    // The folder cannot be created because a file has its name.
    setContent("[A]\nx=1\n");
    // Here the settings file itself stands where the path needs a folder; it must survive the
    // attempt to create one.
    EXPECT_FALSE(WriteProfileString("A", "k", "v", file() + "/sub.ini"));
    EXPECT_EQ(content(), "[A]\nx=1\n");

    EXPECT_FALSE(WriteProfileString("A", "k", "v", QString()));
    // The list comes sorted by name, hence the order of the two expected entries.
    EXPECT_EQ(QDir(dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"taken.ini", "test.ini"}))
        << "no temporary file may be left behind";
}

TEST_F(ProfileTest, BareNameLivesInTheConfigurationFolder)
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    ASSERT_FALSE(config.isEmpty());
    // This has to stop the test before the removal below: outside the fixture's folder that call
    // would delete the user's own configuration.
    ASSERT_TRUE(config.startsWith(dir())) << "the fixture isolates the configuration folder";
    EXPECT_EQ(ProfilePath(kSettingsFile), QDir(config).filePath("corvane.ini"));
    // With the folder gone, the write that follows must create it as well as the file.
    QDir(config).removeRecursively();

    ASSERT_TRUE(WriteProfileString("Global", "TypeFace", "Arial", kSettingsFile));
    EXPECT_TRUE(QFile::exists(QDir(config).filePath("corvane.ini")));
    // A bare name must not end up in the fixture's folder itself.
    EXPECT_FALSE(QFile::exists(path("corvane.ini")));
    EXPECT_EQ(ReadProfileString("Global", "TypeFace", "", kSettingsFile), "Arial");
}

// Qt's test mode keeps the configuration folder in the fixture's home and
// ignores XDG_CONFIG_HOME; these cases need the variable to count.
class RealConfigFolder {
public:
    // Remembers the variable before a test changes it. Test mode is switched for the whole
    // process, so an object of this class has to live as long as the lookups that depend on it.
    RealConfigFolder() : m_saved(qgetenv("XDG_CONFIG_HOME"))
    {
        QStandardPaths::setTestModeEnabled(false);
    }
    // Runs also when a failed ASSERT leaves the test early, so later tests do not inherit the
    // variable or the switched-off test mode.
    ~RealConfigFolder()
    {
        qputenv("XDG_CONFIG_HOME", m_saved);
        QStandardPaths::setTestModeEnabled(true);
    }
    // Not copyable, because a copy would restore the shared state a second time, at the end of its
    // own life.
    RealConfigFolder(const RealConfigFolder &) = delete;
    RealConfigFolder &operator=(const RealConfigFolder &) = delete;

private:
    QByteArray m_saved;
};

TEST_F(ProfileTest, RelativeXdgConfigHomeCountsAsUnset)
{
    // With test mode off the fallback lies in the real home folder, so the test goes on only if
    // home is the fixture's folder.
    ASSERT_EQ(QDir::homePath(), dir());
    const RealConfigFolder real;
    const QString fallback = path(".config/corvane.ini");
    // Only the absolute path counts. A tilde is not expanded here, so ~/cfg is as relative as
    // rel/cfg. The absolute row only computes a path and writes nothing to it.
    const struct {
        const char *value; // nullptr: unset
        QString expected;
    } cases[] = {
        {nullptr, fallback},   {"", fallback},
        {"rel/cfg", fallback}, {"./cfg", fallback},
        {"cfg", fallback},     {"~/cfg", fallback},
        {"../cfg", fallback},  {"/abs/cfg", "/abs/cfg/corvane.ini"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            qputenv("XDG_CONFIG_HOME", c.value);
        else
            qunsetenv("XDG_CONFIG_HOME");
        // The path is cleaned before the comparison, so doubled slashes or dots in it make no
        // difference.
        EXPECT_EQ(QDir::cleanPath(ProfilePath(kSettingsFile)).toStdString(),
                  c.expected.toStdString());
    }

    ASSERT_TRUE(QDir().mkpath(path("sub")));
    // From here a relative setting, if it were followed, would lead to sub/rel/cfg, where a later
    // check looks for a stray file.
    ASSERT_TRUE(QDir::setCurrent(path("sub")));
    qputenv("XDG_CONFIG_HOME", "rel/cfg");
    ASSERT_TRUE(WriteProfileString("Global", "TypeFace", "Arial", kSettingsFile));
    EXPECT_TRUE(QFile::exists(fallback));
    EXPECT_FALSE(QFile::exists(path("sub/rel/cfg/corvane.ini")));
    EXPECT_EQ(ReadFile(fallback), "[Global]" NL "TypeFace=Arial" NL);
}

// Relative paths are resolved against the current folder, which has to be the fixture's for the
// checks on the written file. The folder sub is not there beforehand, so the write creates it.
TEST_F(ProfileTest, PathWithFolderIsUsedAsItIs)
{
    EXPECT_EQ(ProfilePath("sub/x.ini"), "sub/x.ini");
    EXPECT_EQ(ProfilePath(file()), file());
    ASSERT_TRUE(WriteProfileString("A", "k", "v", "sub/x.ini"));
    EXPECT_TRUE(QFile::exists(path("sub/x.ini")));
    EXPECT_EQ(ReadProfileString("A", "k", "", path("sub/x.ini")), "v");
}

// The file is held between accesses; another program may change it at any
// moment, also in a way that keeps its size and modification time.
TEST_F(ProfileTest, ChangesBehindItsBackAreSeen)
{
    // InPlace rewrites the same file, while Replaced renames another file over it, so that the
    // name leads to a different file. The SameTime forms also put the old modification time back.
    enum class Change { InPlace, InPlaceSameTime, Replaced, ReplacedSameTime };
    // The start is always "[A]\nk=1\n", eight bytes. Rows called same size have eight bytes as
    // well, so neither the size nor, where the time is restored, the modification time gives them
    // away.
    const struct {
        const char *what;
        QByteArray after;
        Change change;
    } cases[] = {
        {"same size", "[A]\nk=2\n", Change::InPlace},
        {"same size and time", "[A]\nk=2\n", Change::InPlaceSameTime},
        {"longer", "[A]\nk=22\n", Change::InPlace},
        {"shorter", "[A]\nk=\n", Change::InPlace},
        {"key gone, same size", "[A]\nx=1\n", Change::InPlaceSameTime},
        {"emptied", "", Change::InPlace},
        {"replaced, same size and time", "[A]\nk=2\n", Change::ReplacedSameTime},
        {"replaced, longer", "[A]\nk=333\n", Change::Replaced},
    };
    // Plays the other program. A failed ASSERT inside leaves only this lambda, not the test that
    // calls it.
    const auto changeFile = [](const QString &target, const QByteArray &bytes, Change change) {
        // Taken before the write, which would overwrite it.
        const QDateTime time = QFileInfo(target).lastModified();
        const bool replace = change == Change::Replaced || change == Change::ReplacedSameTime;
        // The new file is written next to the target, so the later rename stays within one file
        // system.
        const QString written = replace ? target + ".new" : target;
        WriteFile(written, bytes);
        if (change == Change::InPlaceSameTime || change == Change::ReplacedSameTime) {
            QFile file(written);
            // ReadWrite opens without truncating; opening with WriteOnly would empty the file just
            // written.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
        }
        if (replace) {
            // std::rename is used because on POSIX systems it replaces an existing target, which
            // QFile::rename refuses to do.
            ASSERT_EQ(std::rename(QFile::encodeName(written).constData(),
                                  QFile::encodeName(target).constData()),
                      0);
        }
    };
    // Derives the answer from the bytes: "[A]\nk=22\n" gives 22, a bare k= gives an empty value,
    // and content without k= gives the default d.
    const auto expected = [](const QByteArray &after) {
        return after.contains("k=")
                   ? QString::fromLatin1(after.mid(after.indexOf("k=") + 2)).trimmed()
                   : QStringLiteral("d");
    };

    // Right after the file was read, when a change may keep every time the
    // file system records.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        setContent("[A]\nk=1\n");
        ASSERT_EQ(ReadProfileString("A", "k", "d", file()), "1");
        changeFile(file(), c.after, c.change);
        EXPECT_EQ(ReadProfileString("A", "k", "d", file()), expected(c.after));
        // Asked again, since the first read may have taken in the new content and the answer must
        // hold from then on too.
        EXPECT_EQ(ReadProfileString("A", "k", "d", file()), expected(c.after));
    }

    // Long after: one file a case, all left alone past the file systems'
    // coarsest time step (two seconds) before they are read.
    std::vector<QString> files;
    // All files are written ahead, so one wait serves every row instead of one wait each.
    for (size_t i = 0; i < std::size(cases); ++i) {
        files.push_back(path(QStringLiteral("old%1.ini").arg(i)));
        WriteFile(files.back(), "[A]\nk=1\n");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        ASSERT_EQ(ReadProfileString("A", "k", "d", files[i]), "1");
        // The second read of the unchanged file lets the reader settle on its held copy before the
        // change comes.
        ASSERT_EQ(ReadProfileString("A", "k", "d", files[i]), "1");
        changeFile(files[i], cases[i].after, cases[i].change);
        EXPECT_EQ(ReadProfileString("A", "k", "d", files[i]), expected(cases[i].after));
    }

    // A missing file that another program then creates, and one it deletes.
    QFile::remove(file());
    // That a file is missing must not be remembered either: the next read has to find the one
    // created meanwhile.
    EXPECT_EQ(ReadProfileString("A", "k", "d", file()), "d");
    setContent("[A]\nk=5\n");
    EXPECT_EQ(ReadProfileString("A", "k", "d", file()), "5");
    QFile::remove(file());
    EXPECT_EQ(ReadProfileString("A", "k", "d", file()), "d");
}

TEST_F(ProfileTest, ChangeRightAfterAWriteIsSeen)
{
    setContent("[A]\nk=1\n");
    ASSERT_TRUE(WriteProfileString("A", "k", "2", file()));
    // This has the same size as the file the write just left and follows it at once, so neither
    // size nor a coarse time stamp need differ.
    setContent("[A]\nk=3\n");
    EXPECT_EQ(ReadProfileString("A", "k", "d", file()), "3");
    // A write based on the held text would put k=2 back and lose the other change.
    ASSERT_TRUE(WriteProfileString("A", "j", "4", file()));
    EXPECT_EQ(content(), "[A]\nk=3\nj=4\n") << "the write starts from the other program's file";
}

// Reads of the file as the writes left it agree with reads of a copy of its
// bytes, which is parsed afresh.
TEST_F(ProfileTest, ReadsAfterWritesAgreeWithAFreshRead)
{
    // The text combines the hard cases: a key before any section, Main and Other repeated in other
    // letter case, and a last line without a line break.
    setContent("top=0\n; comment\n[Main]\nXPosit=1\n\n[Other]\na=1\n[MAIN]\nYPosit=2\n"
               "\n[Last]\nz=9\n[other]\nb=2");
    // After each write every key is read back.
    const struct {
        QString section, key, value;
    } writes[] = {
        {"main", "xposit", "10"}, // an existing key, spelt otherwise
        {"Main", "Width", "30"},  // new, in the first of two Main sections
        {"Other", "c", "3"},      // new, with the lines after it moved on
        {"New", "k", "1"},        // a new section at the end
        {"new", "K2", "2"},       // a new key in it
        {"Main", "Height", "40"}, // new, with the new section moved on too
        {"Last", "y", "8"},       // new, before a repeated section
        {"Other", "b", "22"},     // found in the second Other section
        {"New", "k", "11"},       // the value changes, the line stays
    };
    // Four sections times twelve keys make 48 lookups after each write. Most find nothing and give
    // the dash, which also catches keys that turn up in the wrong section; top belongs to no
    // section and must never be found.
    const QStringList sections = {"Main", "Other", "Last", "New"};
    const QStringList keys = {"XPosit", "YPosit", "Width", "Height", "a",  "b",
                              "c",      "y",      "z",     "k",      "K2", "top"};
    const QString copy = path("copy.ini");
    for (const auto &write : writes) {
        SCOPED_TRACE((write.section + "/" + write.key + "=" + write.value).toStdString());
        ASSERT_TRUE(WriteProfileString(write.section, write.key, write.value, file()));
        // All from the held file first: a read of another file lets it go.
        QStringList held;
        for (const QString &section : sections) {
            for (const QString &key : keys)
                held << section + "/" + key + "=" + ReadProfileString(section, key, "-", file());
        }
        // QFile::copy does not overwrite, so the copy from the previous round has to go first.
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(file(), copy));
        QStringList fresh;
        for (const QString &section : sections) {
            for (const QString &key : keys)
                fresh << section + "/" + key + "=" + ReadProfileString(section, key, "-", copy);
        }
        // Both lists were filled in the same order, so an entry that differs names its own section
        // and key.
        EXPECT_EQ(held, fresh);
    }
    // The reads could agree and both be wrong, so the bytes are checked as well. Width and Height
    // follow XPosit in the first Main section, y=8 stands before the repeated section, and b is
    // changed where it was found instead of being added to the first Other.
    EXPECT_EQ(content(),
              "top=0\n; comment\n[Main]\nXPosit=10\nWidth=30\nHeight=40\n\n[Other]\na=1\nc=3\n"
              "[MAIN]\nYPosit=2\n\n[Last]\nz=9\ny=8\n[other]\nb=22\n\n[New]\nk=11\nK2=2\n");
}

} // namespace
} // namespace corvane
