#include "platform/Profile.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <climits>

namespace corvane {
namespace {

class ProfileTest : public test::TempDirTest {
protected:
    QString file() const { return path(QStringLiteral("test.ini")); }

    void setContent(const QByteArray &bytes) const { WriteFile(file(), bytes); }
    QByteArray content() const { return ReadFile(file()); }
};

TEST_F(ProfileTest, MissingFileGivesTheDefault)
{
    EXPECT_EQ(ReadProfileString("Main", "Key", "dflt", file()), "dflt");
    EXPECT_EQ(ReadProfileInt("Main", "Key", "17", file()), 17);
    EXPECT_EQ(ReadProfileInt("Main", "Key", "", file()), 0);
    EXPECT_FALSE(QFile::exists(file())) << "reading must not create the file";
}

TEST_F(ProfileTest, ReadsWithProfileSemantics)
{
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
        EXPECT_EQ(ReadProfileInt("Main", "Key", "99", file()), c.expected) << c.stored.data();
    }
    setContent("[Main]\n");
    EXPECT_EQ(ReadProfileInt("Main", "Key", "42", file()), 42);
    EXPECT_EQ(ReadProfileInt("Main", "Key", "x", file()), 0);
}

#ifdef Q_OS_WIN
#define NL "\r\n"
#else
#define NL "\n"
#endif

TEST_F(ProfileTest, WritesKeepEverythingElseAsItWas)
{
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
        QFile::remove(file());
        if (!c.before.isEmpty())
            setContent(c.before);
        EXPECT_TRUE(WriteProfileString(c.section, c.key, c.value, file())) << c.what;
        EXPECT_EQ(content(), c.after) << c.what;
    }
}

TEST_F(ProfileTest, WrittenValuesReadBack)
{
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
    ASSERT_TRUE(WriteProfileInt("S", "N", -12, file()));
    EXPECT_EQ(ReadProfileString("S", "N", "", file()), "-12");
    EXPECT_EQ(ReadProfileInt("S", "N", "", file()), -12);
}

TEST_F(ProfileTest, KeysAppearInTheOrderWritten)
{
    for (const char *key : {"Maximize", "XPosit", "YPosit", "Width", "Height"})
        ASSERT_TRUE(WriteProfileString("Main", key, "1", file()));
    ASSERT_TRUE(WriteProfileString("Main", "xposit", "2", file()));
    EXPECT_EQ(content(),
              "[Main]" NL "Maximize=1" NL "XPosit=2" NL "YPosit=1" NL "Width=1" NL "Height=1" NL);
}

TEST_F(ProfileTest, ValueCannotInjectALine)
{
    ASSERT_TRUE(WriteProfileString("A", "k", "x\n[Evil]\r\nk=1", file()));
    EXPECT_EQ(ReadProfileString("Evil", "k", "none", file()), "none");
    EXPECT_EQ(ReadProfileString("A", "k", "", file()), "x [Evil] k=1");
    EXPECT_EQ(content().count('\n'), 2);
}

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
        EXPECT_EQ(ReadProfileString(c.section, c.key, "d", file()), "d") << c.what;
    }
}

TEST_F(ProfileTest, FailedWriteChangesNothing)
{
    // The target is a folder: nothing can replace it.
    const QString folder = path("taken.ini");
    ASSERT_TRUE(QDir().mkpath(folder + "/inside"));
    EXPECT_FALSE(WriteProfileString("A", "k", "v", folder));
    EXPECT_TRUE(QFileInfo(folder + "/inside").isDir());
    EXPECT_EQ(ReadProfileString("A", "k", "d", folder), "d");

    // The folder cannot be created because a file has its name.
    setContent("[A]\nx=1\n");
    EXPECT_FALSE(WriteProfileString("A", "k", "v", file() + "/sub.ini"));
    EXPECT_EQ(content(), "[A]\nx=1\n");

    EXPECT_FALSE(WriteProfileString("A", "k", "v", QString()));
    EXPECT_EQ(QDir(dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"taken.ini", "test.ini"}))
        << "no temporary file may be left behind";
}

TEST_F(ProfileTest, BareNameLivesInTheConfigurationFolder)
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    ASSERT_FALSE(config.isEmpty());
    ASSERT_TRUE(config.startsWith(dir())) << "the fixture isolates the configuration folder";
    EXPECT_EQ(ProfilePath(kSettingsFile), QDir(config).filePath("corvane.ini"));
    QDir(config).removeRecursively();

    ASSERT_TRUE(WriteProfileString("Global", "TypeFace", "Arial", kSettingsFile));
    EXPECT_TRUE(QFile::exists(QDir(config).filePath("corvane.ini")));
    EXPECT_FALSE(QFile::exists(path("corvane.ini")));
    EXPECT_EQ(ReadProfileString("Global", "TypeFace", "", kSettingsFile), "Arial");
}

// Qt's test mode keeps the configuration folder in the fixture's home and
// ignores XDG_CONFIG_HOME; these cases need the variable to count.
class RealConfigFolder {
public:
    RealConfigFolder() : m_saved(qgetenv("XDG_CONFIG_HOME"))
    {
        QStandardPaths::setTestModeEnabled(false);
    }
    ~RealConfigFolder()
    {
        qputenv("XDG_CONFIG_HOME", m_saved);
        QStandardPaths::setTestModeEnabled(true);
    }
    RealConfigFolder(const RealConfigFolder &) = delete;
    RealConfigFolder &operator=(const RealConfigFolder &) = delete;

private:
    QByteArray m_saved;
};

TEST_F(ProfileTest, RelativeXdgConfigHomeCountsAsUnset)
{
    ASSERT_EQ(QDir::homePath(), dir());
    const RealConfigFolder real;
    const QString fallback = path(".config/corvane.ini");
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
        EXPECT_EQ(QDir::cleanPath(ProfilePath(kSettingsFile)).toStdString(),
                  c.expected.toStdString());
    }

    ASSERT_TRUE(QDir().mkpath(path("sub")));
    ASSERT_TRUE(QDir::setCurrent(path("sub")));
    qputenv("XDG_CONFIG_HOME", "rel/cfg");
    ASSERT_TRUE(WriteProfileString("Global", "TypeFace", "Arial", kSettingsFile));
    EXPECT_TRUE(QFile::exists(fallback));
    EXPECT_FALSE(QFile::exists(path("sub/rel/cfg/corvane.ini")));
    EXPECT_EQ(ReadFile(fallback), "[Global]" NL "TypeFace=Arial" NL);
}

TEST_F(ProfileTest, PathWithFolderIsUsedAsItIs)
{
    EXPECT_EQ(ProfilePath("sub/x.ini"), "sub/x.ini");
    EXPECT_EQ(ProfilePath(file()), file());
    ASSERT_TRUE(WriteProfileString("A", "k", "v", "sub/x.ini"));
    EXPECT_TRUE(QFile::exists(path("sub/x.ini")));
    EXPECT_EQ(ReadProfileString("A", "k", "", path("sub/x.ini")), "v");
}

} // namespace
} // namespace corvane
