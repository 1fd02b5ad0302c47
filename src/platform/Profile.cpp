// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Profile.h"

#include "platform/FileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <climits>
#include <mutex>
#include <optional>
#include <vector>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <sys/stat.h>
#endif

namespace corvane {

namespace {

constexpr qsizetype kNameLimit = 63;
constexpr qsizetype kValueLimit = 1023;

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString TrimTrailing(QString text)
{
    qsizetype n = text.size();
    while (n > 0 && IsBlank(text.at(n - 1)))
        --n;
    text.truncate(n);
    return text;
}

QString TrimBoth(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && IsBlank(text.at(start)))
        ++start;
    return TrimTrailing(text.mid(start));
}

// Cuts to the limit without splitting a surrogate pair.
QString Cut(QString text, qsizetype limit)
{
    if (text.size() > limit) {
        text.truncate(limit);
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

QString CleanName(const QString &name)
{
    return TrimTrailing(Cut(TrimBoth(name), kNameLimit));
}

QString CleanValue(const QString &value)
{
    // One value is one line: a line break in it would start a new key, so
    // each CR, LF or CR LF becomes a blank.
    QString text = value;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return TrimTrailing(Cut(TrimBoth(text), kValueLimit));
}

bool HasLineBreak(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

// Names that could not be read back as written are refused.
bool IsValidSection(const QString &section)
{
    return !section.isEmpty() && !HasLineBreak(section) && !section.contains(u']');
}

bool IsValidKey(const QString &key)
{
    return !key.isEmpty() && !HasLineBreak(key) && !key.contains(u'=') && !key.startsWith(u'[') &&
           !key.startsWith(u';');
}

enum class LineKind { Other, Section, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    QString name;
    QString value;
};

ParsedLine Parse(const QByteArray &raw)
{
    ParsedLine parsed;
    const QString text = TrimBoth(QString::fromUtf8(raw));
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        parsed.kind = LineKind::Section;
        parsed.name = TrimBoth(text.mid(1, close < 0 ? -1 : close - 1));
        return parsed;
    }
    if (text.startsWith(u';'))
        return parsed;
    const qsizetype equals = text.indexOf(u'=');
    if (equals <= 0)
        return parsed;
    parsed.name = TrimBoth(text.left(equals));
    if (parsed.name.isEmpty())
        return parsed;
    parsed.kind = LineKind::Key;
    parsed.value = TrimBoth(text.mid(equals + 1));
    return parsed;
}

// Names match as QString::compare(Qt::CaseInsensitive) matches them: code
// point by code point, each folded on its own.
QString Folded(const QString &name)
{
    QString folded;
    folded.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
            ++i;
        }
        const char32_t f = QChar::toCaseFolded(c);
        if (QChar::requiresSurrogates(f)) {
            folded += QChar(QChar::highSurrogate(f));
            folded += QChar(QChar::lowSurrogate(f));
        } else {
            folded += QChar(char16_t(f));
        }
    }
    return folded;
}

// As QByteArray::trimmed() would leave nothing, without the copy.
bool IsBlankLine(const QByteArray &text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    });
}

struct Line {
    QByteArray text;
    QByteArray end; // "\r\n", "\n", or empty for a last line without one
    LineKind kind = LineKind::Other;
};

// The file's lines, kept byte for byte, and where each section and key
// first appears, so that a lookup does not go through the whole file.
class ProfileText {
public:
    explicit ProfileText(QByteArray data)
    {
        if (data.startsWith("\xEF\xBB\xBF")) {
            m_bom = data.left(3);
            data.remove(0, 3);
        }
        Section *current = nullptr;
        qsizetype start = 0;
        while (start < data.size()) {
            const qsizetype lf = data.indexOf('\n', start);
            Line line;
            if (lf < 0) {
                line.text = data.mid(start);
                start = data.size();
            } else {
                const bool crlf = lf > start && data.at(lf - 1) == '\r';
                line.text = data.mid(start, lf - start - (crlf ? 1 : 0));
                line.end = crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
                if (m_newline.isEmpty())
                    m_newline = line.end;
                start = lf + 1;
            }
            const ParsedLine parsed = Parse(line.text);
            line.kind = parsed.kind;
            const qsizetype index = qsizetype(m_lines.size());
            if (parsed.kind == LineKind::Section) {
                current = &m_sections[Folded(parsed.name)];
                if (current->header < 0)
                    current->header = index;
            } else if (parsed.kind == LineKind::Key && current) {
                // A repeated section goes on the first one; the first key wins.
                const QString folded = Folded(parsed.name);
                if (!current->keys.contains(folded))
                    current->keys.insert(folded, index);
            }
            m_lines.push_back(std::move(line));
        }
    }

    // Index of the key's line, or -1.
    qsizetype findKey(const QString &section, const QString &key, QString *value) const
    {
        const auto found = m_sections.constFind(Folded(section));
        if (found == m_sections.cend())
            return -1;
        const auto line = found->keys.constFind(Folded(key));
        if (line == found->keys.cend())
            return -1;
        if (value)
            *value = Parse(m_lines[size_t(*line)].text).value;
        return *line;
    }

    void set(const QString &section, const QString &key, const QString &value)
    {
        const qsizetype existing = findKey(section, key, nullptr);
        if (existing >= 0) {
            // Keep the key as it is spelt in the file.
            QByteArray &text = m_lines[size_t(existing)].text;
            text = text.left(text.indexOf('=') + 1) + value.toUtf8();
            return;
        }
        const QByteArray keyLine = (key + u'=' + value).toUtf8();
        Section &entry = m_sections[Folded(section)];
        if (entry.header < 0) {
            if (!m_lines.empty()) {
                if (m_lines.back().end.isEmpty())
                    m_lines.back().end = newline();
                if (!IsBlankLine(m_lines.back().text))
                    m_lines.push_back({QByteArray(), newline()});
            }
            entry.header = qsizetype(m_lines.size());
            m_lines.push_back({(u'[' + section + u']').toUtf8(), newline(), LineKind::Section});
            entry.keys.insert(Folded(key), qsizetype(m_lines.size()));
            m_lines.push_back({keyLine, newline(), LineKind::Key});
            return;
        }
        // After the section's last line that is not blank, so the blank
        // line before the next section stays where it is.
        qsizetype last = entry.header;
        for (qsizetype i = entry.header + 1; i < qsizetype(m_lines.size()); ++i) {
            const Line &line = m_lines[size_t(i)];
            if (line.kind == LineKind::Section)
                break;
            if (!IsBlankLine(line.text))
                last = i;
        }
        if (m_lines[size_t(last)].end.isEmpty())
            m_lines[size_t(last)].end = newline();
        const qsizetype inserted = last + 1;
        m_lines.insert(m_lines.begin() + inserted, Line{keyLine, newline(), LineKind::Key});
        for (Section &other : m_sections) {
            if (other.header >= inserted)
                ++other.header;
            for (qsizetype &line : other.keys) {
                if (line >= inserted)
                    ++line;
            }
        }
        entry.keys.insert(Folded(key), inserted);
    }

    QByteArray bytes() const
    {
        qsizetype size = m_bom.size();
        for (const Line &line : m_lines)
            size += line.text.size() + line.end.size();
        QByteArray data;
        data.reserve(size);
        data += m_bom;
        for (const Line &line : m_lines) {
            data += line.text;
            data += line.end;
        }
        return data;
    }

private:
    struct Section {
        qsizetype header = -1; // the first header line of that name
        QHash<QString, qsizetype> keys;
    };

    QByteArray newline() const
    {
        if (!m_newline.isEmpty())
            return m_newline;
#ifdef Q_OS_WIN
        return QByteArrayLiteral("\r\n");
#else
        return QByteArrayLiteral("\n");
#endif
    }

    QByteArray m_bom;
    QByteArray m_newline;
    std::vector<Line> m_lines;
    QHash<QString, Section> m_sections;
};

// What tells one state of the file from another without reading it.
struct FileStamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 created = 0; // where there is no inode number to tell a new file
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds since the epoch
    qint64 changed = 0;  // the status change, which no program can set back

    bool operator==(const FileStamp &) const = default;
};

FileStamp StampOf(const QString &path)
{
    FileStamp stamp;
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    stamp.size = qint64(st.st_size);
    stamp.modified = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    stamp.changed = qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
#else
    const QFileInfo info(path);
    if (!info.exists())
        return stamp;
    stamp.exists = true;
    stamp.size = info.size();
    stamp.modified = info.lastModified().toMSecsSinceEpoch() * 1'000'000;
    stamp.changed = info.metadataChangeTime().toMSecsSinceEpoch() * 1'000'000;
    stamp.created = info.birthTime().toMSecsSinceEpoch();
#endif
    return stamp;
}

// A file system stamps a change with a coarse clock (a tick, or a whole
// second or two), so a second change soon after the first can leave the
// stamp as it was. Once this long has passed since the file's last change,
// any further change gets a different stamp.
constexpr qint64 kSettleNanoseconds = 2'500'000'000;

bool IsSettled(const FileStamp &stamp)
{
    if (!stamp.exists)
        return true;
    const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    const qint64 latest = std::max(stamp.modified, stamp.changed);
    // A time ahead of the clock (another machine's) proves nothing.
    return latest <= now && now - latest > kSettleNanoseconds;
}

// The settings file as last read or written. Another program may change it
// at any time: it is read again whenever its stamp differs, and compared
// byte for byte while the stamp cannot yet be trusted.
struct CachedProfile {
    QString path; // absolute; empty when nothing is held
    FileStamp stamp;
    bool settled = false;
    QByteArray data; // the file's bytes that text holds
    std::optional<ProfileText> text;
};

std::mutex &CacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

CachedProfile &Cache()
{
    static CachedProfile cache;
    return cache;
}

void Forget(CachedProfile &cache)
{
    cache.path.clear();
    cache.data.clear();
    cache.text.reset();
}

// The file's current text, or nullptr when it exists but cannot be read.
// The caller holds CacheMutex().
ProfileText *CurrentProfile(const QString &path)
{
    CachedProfile &cache = Cache();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const FileStamp before = StampOf(path);
    const bool held = cache.text && cache.path == absolute;
    if (held && cache.settled && cache.stamp == before)
        return &*cache.text;

    QByteArray data;
    if (before.exists) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            Forget(cache);
            return nullptr;
        }
        data = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            Forget(cache);
            return nullptr;
        }
    }
    const FileStamp after = before.exists ? StampOf(path) : before;
    if (!held || data != cache.data) {
        cache.text.emplace(data);
        cache.data = data;
        cache.path = absolute;
    }
    cache.stamp = after;
    // Changed while being read: what was read may be a mix of two states.
    cache.settled = before == after && IsSettled(after);
    return &*cache.text;
}

int ToInt(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text.at(i)))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    qint64 number = 0;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        number = number * 10 + (text.at(i).unicode() - u'0');
        if (number > qint64(INT_MAX) + 1)
            number = qint64(INT_MAX) + 1;
    }
    if (negative)
        return int(-number);
    return number > INT_MAX ? INT_MAX : int(number);
}

QString ConfigFolder()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    // Qt takes a relative XDG_CONFIG_HOME as it is, which would put the file
    // under whatever folder is current. Such a value is invalid and stands
    // for the variable being unset. (Qt's test mode ignores the variable.)
    const QString xdgHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdgHome.isEmpty() && QDir::isRelativePath(xdgHome) && !QStandardPaths::isTestModeEnabled())
        return QDir::homePath() + QStringLiteral("/.config");
#endif
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

} // namespace

QString ProfilePath(const QString &fileName)
{
    if (fileName.isEmpty())
        return QString();
    bool hasFolder = fileName.contains(u'/');
#ifdef Q_OS_WIN
    hasFolder = hasFolder || fileName.contains(u'\\') || fileName.contains(u':');
#endif
    if (hasFolder)
        return fileName;
    return QDir(ConfigFolder()).filePath(fileName);
}

QString ReadProfileString(const QString &section, const QString &key, const QString &defaultValue,
                          const QString &fileName)
{
    const QString fallback = TrimTrailing(Cut(TrimTrailing(defaultValue), kValueLimit));
    const QString cleanSection = CleanName(section);
    const QString cleanKey = CleanName(key);
    const QString path = ProfilePath(fileName);
    if (path.isEmpty() || !IsValidSection(cleanSection) || !IsValidKey(cleanKey))
        return fallback;
    const std::lock_guard<std::mutex> lock(CacheMutex());
    const ProfileText *profile = CurrentProfile(path);
    QString value;
    if (!profile || profile->findKey(cleanSection, cleanKey, &value) < 0)
        return fallback;
    return TrimTrailing(Cut(value, kValueLimit));
}

int ReadProfileInt(const QString &section, const QString &key, const QString &defaultValue,
                   const QString &fileName)
{
    return ToInt(ReadProfileString(section, key, defaultValue, fileName));
}

bool WriteProfileString(const QString &section, const QString &key, const QString &value,
                        const QString &fileName)
{
    const QString cleanSection = CleanName(section);
    const QString cleanKey = CleanName(key);
    const QString path = ProfilePath(fileName);
    if (path.isEmpty() || !IsValidSection(cleanSection) || !IsValidKey(cleanKey))
        return false;
    const std::lock_guard<std::mutex> lock(CacheMutex());
    ProfileText *profile = CurrentProfile(path);
    if (!profile)
        return false;
    profile->set(cleanSection, cleanKey, CleanValue(value));
    const QByteArray data = profile->bytes();

    CachedProfile &cache = Cache();
    const QFileInfo info(path);
    FileWriter file;
    if (!QDir().mkpath(info.absolutePath()) || !file.open(QFile::encodeName(path).toStdString())) {
        Forget(cache);
        return false;
    }
    if (!file.write(data.constData(), std::size_t(data.size())) || !file.commit()) {
        Forget(cache);
        return false;
    }
    cache.data = data;
    cache.stamp = StampOf(path);
    // Just written: another change could still keep this stamp.
    cache.settled = false;
    return true;
}

bool WriteProfileInt(const QString &section, const QString &key, int value, const QString &fileName)
{
    return WriteProfileString(section, key, QString::number(value), fileName);
}

QString StoredProfileValue(const QString &value)
{
    return CleanValue(value);
}

} // namespace corvane
