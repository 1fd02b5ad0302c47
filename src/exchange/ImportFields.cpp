// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/ImportFields.h"

#include "platform/AnsiCodec.h"

namespace corvane {

namespace {

QString CodePoint(char32_t code)
{
    // Four digits are the least, not the most: 7 gives U+0007 and 0x1F600 gives U+1F600.
    return QStringLiteral("U+%1").arg(qulonglong(code), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

bool ToField(const QString &text, const QString &what, std::size_t capacity, std::string *bytes,
             QString *refusal, Lines lines)
{
    // One conversion of the whole text first: most texts pass it, and only
    // a text that fails is walked to name its character.
    std::string converted;
    const bool ansi = ToAnsi(text, &converted);
    for (qsizetype i = 0; !ansi && i < text.size(); ++i) {
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (!IsAnsiRepresentable(text.mid(i, pair ? 2 : 1))) {
            const char32_t code =
                pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : char32_t(text[i].unicode());
            *refusal = QStringLiteral("The %1 holds the character %2, which %3 cannot hold.")
                           .arg(what, CodePoint(code), CodePageTitle(DatabaseCodePage()));
            return false;
        }
        if (pair)
            ++i;
    }
    // Below 0x20 and at 0x7F a byte is the character it stands for.
    for (const char c : converted) {
        const auto code = static_cast<unsigned char>(c);
        // A tab is a character of the handheld's own texts.
        if ((code >= 0x20 && code != 0x7F) || code == '\t')
            continue;
        if (code == 0) {
            *refusal = QStringLiteral("The %1 holds a NUL character.").arg(what);
            return false;
        }
        if (code == '\n' || code == '\r') {
            if (lines == Lines::Many)
                continue;
            *refusal =
                QStringLiteral("The %1 holds a line break; it holds one line only.").arg(what);
            return false;
        }
        *refusal =
            QStringLiteral("The %1 holds the control character %2.").arg(what, CodePoint(code));
        return false;
    }
    if (converted.size() > capacity) {
        *refusal = QStringLiteral("The %1 is %2 bytes long in %3; it holds at most %4.")
                       .arg(what)
                       .arg(converted.size())
                       .arg(CodePageTitle(DatabaseCodePage()))
                       .arg(capacity);
        return false;
    }
    *bytes = std::move(converted);
    return true;
}

} // namespace corvane
