#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <climits>
#include <vector>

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

struct Line {
    QByteArray text;
    QByteArray end; // "\r\n", "\n", or empty for a last line without one
};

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

bool SameName(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

class ProfileText {
public:
    // False when the file exists but cannot be read.
    bool load(const QString &path)
    {
        QFile file(path);
        if (!file.exists())
            return true;
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QByteArray data = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return false;
        if (data.startsWith("\xEF\xBB\xBF")) {
            m_bom = data.left(3);
            data.remove(0, 3);
        }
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
            m_lines.push_back(std::move(line));
        }
        return true;
    }

    // Index of the key's line, or -1.
    qsizetype findKey(const QString &section, const QString &key, QString *value) const
    {
        bool inSection = false;
        for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i) {
            const ParsedLine parsed = Parse(m_lines[size_t(i)].text);
            if (parsed.kind == LineKind::Section) {
                inSection = SameName(parsed.name, section);
            } else if (inSection && parsed.kind == LineKind::Key && SameName(parsed.name, key)) {
                if (value)
                    *value = parsed.value;
                return i;
            }
        }
        return -1;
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
        const qsizetype header = findSection(section);
        if (header < 0) {
            if (!m_lines.empty()) {
                if (m_lines.back().end.isEmpty())
                    m_lines.back().end = newline();
                if (!m_lines.back().text.trimmed().isEmpty())
                    m_lines.push_back({QByteArray(), newline()});
            }
            m_lines.push_back({(u'[' + section + u']').toUtf8(), newline()});
            m_lines.push_back({keyLine, newline()});
            return;
        }
        // After the section's last line that is not blank, so the blank
        // line before the next section stays where it is.
        qsizetype last = header;
        for (qsizetype i = header + 1; i < qsizetype(m_lines.size()); ++i) {
            const Line &line = m_lines[size_t(i)];
            if (Parse(line.text).kind == LineKind::Section)
                break;
            if (!line.text.trimmed().isEmpty())
                last = i;
        }
        if (m_lines[size_t(last)].end.isEmpty())
            m_lines[size_t(last)].end = newline();
        m_lines.insert(m_lines.begin() + last + 1, Line{keyLine, newline()});
    }

    QByteArray bytes() const
    {
        QByteArray data = m_bom;
        for (const Line &line : m_lines)
            data += line.text + line.end;
        return data;
    }

private:
    qsizetype findSection(const QString &section) const
    {
        for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i) {
            const ParsedLine parsed = Parse(m_lines[size_t(i)].text);
            if (parsed.kind == LineKind::Section && SameName(parsed.name, section))
                return i;
        }
        return -1;
    }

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
};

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
    ProfileText profile;
    QString value;
    if (!profile.load(path) || profile.findKey(cleanSection, cleanKey, &value) < 0)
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
    ProfileText profile;
    if (!profile.load(path))
        return false;
    profile.set(cleanSection, cleanKey, CleanValue(value));

    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray data = profile.bytes();
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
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
