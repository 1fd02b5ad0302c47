// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AnsiCodec.h"

#include "platform/TextCodec.h"

#include <atomic>

namespace corvane {

namespace {

// An export may run beside the window.
std::atomic<CodePage> g_databaseCodePage{CodePage::Windows1252};

// Looks the page up at each call, so a change takes effect with the next conversion. Relaxed order
// is enough, as the value stands alone and no other data is published through it.
const TextCodec &Codec()
{
    return TextCodec::Of(g_databaseCodePage.load(std::memory_order_relaxed));
}

} // namespace

CodePage DatabaseCodePage()
{
    return g_databaseCodePage.load(std::memory_order_relaxed);
}

void SetDatabaseCodePage(CodePage page)
{
    g_databaseCodePage.store(page, std::memory_order_relaxed);
}

QString FromAnsi(const std::string &bytes)
{
    return Codec().decode(bytes);
}

bool ToAnsi(const QString &text, std::string *bytes)
{
    // Most texts are ASCII, which Qt tells at once and which copies as it is.
    if (QtPrivate::isAscii(QStringView(text))) {
        std::string result(static_cast<size_t>(text.size()), '\0');
        const ushort *in = text.utf16();
        for (qsizetype i = 0; i < text.size(); ++i)
            result[std::size_t(i)] = static_cast<char>(in[i]);
        *bytes = std::move(result);
        return true;
    }
    return Codec().encode(text, bytes);
}

std::string ToAnsiLossy(const QString &text)
{
    // Fetched once, so the whole text is converted with one code page even if another thread
    // changes the setting meanwhile.
    const TextCodec &codec = Codec();
    std::string result;
    result.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype length = 1;
        // A surrogate pair is one character and gives one '?': "a", a pair and "b" are four units
        // and become "a?b". A high surrogate without its low half is handled as a single unit.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            length = 2;
        std::string bytes;
        if (length == 1 && codec.holds(text.at(i).unicode()) &&
            codec.encode(QStringView(text).mid(i, 1), &bytes))
            result.append(bytes.data(), bytes.size());
        else
            result.push_back('?');
        i += length - 1;
    }
    return result;
}

// An empty text passes, and the first character the page lacks ends the check.
bool IsAnsiRepresentable(const QString &text)
{
    const TextCodec &codec = Codec();
    for (const QChar c : text) {
        if (!codec.holds(c.unicode()))
            return false;
    }
    return true;
}

bool IsAnsiCharacter(char32_t c)
{
    return Codec().holds(c);
}

} // namespace corvane
