#include "platform/AnsiCodec.h"

namespace corvane {

namespace {

// 0x80-0x9F. The five codes Windows-1252 leaves undefined map to the C1
// controls of the same value, so every byte survives a round trip.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The byte for one UTF-16 unit, or -1 when Windows-1252 has none.
int ToByte(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return unit;
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == unit)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

QString FromAnsi(const std::string &bytes)
{
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = QChar(byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : char16_t(byte));
    }
    return text;
}

bool ToAnsi(const QString &text, std::string *bytes)
{
    std::string result(static_cast<size_t>(text.size()), '\0');
    char *out = result.data();
    // Most texts are ASCII, which Qt tells at once and which copies as it is.
    if (QtPrivate::isAscii(QStringView(text))) {
        const ushort *in = text.utf16();
        for (qsizetype i = 0; i < text.size(); ++i)
            out[i] = static_cast<char>(in[i]);
        *bytes = std::move(result);
        return true;
    }
    for (const QChar c : text) {
        const int byte = ToByte(c.unicode());
        if (byte < 0)
            return false;
        *out++ = static_cast<char>(byte);
    }
    *bytes = std::move(result);
    return true;
}

std::string ToAnsiLossy(const QString &text)
{
    std::string result;
    result.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        const int byte = ToByte(c.unicode());
        result.push_back(byte < 0 ? '?' : static_cast<char>(byte));
    }
    return result;
}

bool IsAnsiRepresentable(const QString &text)
{
    for (const QChar c : text) {
        if (ToByte(c.unicode()) < 0)
            return false;
    }
    return true;
}

bool IsAnsiCharacter(char32_t c)
{
    return c <= 0xFFFF && ToByte(char16_t(c)) >= 0;
}

} // namespace corvane
