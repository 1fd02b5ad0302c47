// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/TextOut.h"

#include "platform/AnsiCodec.h"
#include "platform/TextCodec.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace corvane {

namespace {

// What each byte becomes, taken from the codec itself: as UTF-8, and as
// part of a JSON string.
struct Code {
    char bytes[8];
    std::size_t size;
};

struct Tables {
    std::array<Code, 256> utf8{};
    std::array<Code, 256> json{};
    std::array<bool, 256> csvSpecial{};

    static void Set(Code &code, std::string_view text)
    {
        code.size = std::min(text.size(), sizeof code.bytes);
        std::copy(text.begin(), text.begin() + std::ptrdiff_t(code.size), code.bytes);
    }

    Tables()
    {
        static const char hex[] = "0123456789abcdef";
        for (int b = 0; b < 256; ++b) {
            const QByteArray utf8 =
                TextCodec::Of(CodePage::Windows1252).decode(std::string(1, char(b))).toUtf8();
            const std::string_view text(utf8.constData(), std::size_t(utf8.size()));
            Set(utf8Of(b), text);
            // QJsonDocument's escapes: the short ones, else \u00XX below 0x20.
            switch (b) {
            case '"':
                Set(json[std::size_t(b)], "\\\"");
                break;
            case '\\':
                Set(json[std::size_t(b)], "\\\\");
                break;
            case '\b':
                Set(json[std::size_t(b)], "\\b");
                break;
            case '\f':
                Set(json[std::size_t(b)], "\\f");
                break;
            case '\n':
                Set(json[std::size_t(b)], "\\n");
                break;
            case '\r':
                Set(json[std::size_t(b)], "\\r");
                break;
            case '\t':
                Set(json[std::size_t(b)], "\\t");
                break;
            default:
                if (b < 0x20) {
                    const char escape[] = {'\\', 'u', '0', '0', hex[b >> 4], hex[b & 15]};
                    Set(json[std::size_t(b)], std::string_view(escape, sizeof escape));
                } else {
                    Set(json[std::size_t(b)], text);
                }
            }
        }
        for (const unsigned char c : {',', '"', '\r', '\n'})
            csvSpecial[c] = true;
    }

    Code &utf8Of(int b) { return utf8[std::size_t(b)]; }
};

const Tables &Table()
{
    static const Tables tables;
    return tables;
}

// Eight bytes at a time: each word is copied whole, and the end moves on to
// the first byte in it that needs a code of its own.
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

std::uint64_t Word(const char *at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// The high bit of each byte that is 0. Bytes above a 0 may be marked too,
// so only the lowest mark, or whether there is one, counts.
std::uint64_t ZeroBytes(std::uint64_t word)
{
    return (word - kOnes) & ~word & kHighBits;
}

std::uint64_t Bytes(std::uint64_t word, unsigned char byte)
{
    return ZeroBytes(word ^ (kOnes * byte));
}

// Below 0x80, Windows-1252 is ASCII and stays as it is in UTF-8.
std::uint64_t Utf8Coded(std::uint64_t word)
{
    return word & kHighBits;
}

// A JSON string holds ASCII unescaped, but for control characters, quotes
// and backslashes.
std::uint64_t JsonCoded(std::uint64_t word)
{
    return (word & kHighBits) | ((word - kOnes * 0x20) & ~word & kHighBits) | Bytes(word, '"') |
           Bytes(word, '\\');
}

// Every code fits in 8 bytes, so each is copied whole and the end moves on
// by its size.
template <std::uint64_t (*Coded)(std::uint64_t)>
void AppendCoded(TextBuffer &out, std::string_view ansi, const std::array<Code, 256> &codes,
                 std::size_t widest)
{
    char *write = out.room(widest * ansi.size() + sizeof(Code::bytes));
    const char *read = ansi.data();
    const char *const end = read + ansi.size();
    while (read < end) {
        if (end - read >= 8) {
            const std::uint64_t coded = Coded(Word(read));
            std::memcpy(write, read, 8);
            if (coded == 0) {
                write += 8;
                read += 8;
                continue;
            }
            const int plain = __builtin_ctzll(coded) / 8; // little-endian: the first byte is lowest
            write += plain;
            read += plain;
        }
        const Code &code = codes[static_cast<unsigned char>(*read++)];
        std::memcpy(write, code.bytes, sizeof code.bytes);
        write += code.size;
    }
    out.commit(write);
}

bool NeedsQuotes(std::string_view ansi)
{
    std::size_t i = 0;
    for (; i + 8 <= ansi.size(); i += 8) {
        const std::uint64_t word = Word(ansi.data() + i);
        if ((Bytes(word, ',') | Bytes(word, '"') | Bytes(word, '\r') | Bytes(word, '\n')) != 0)
            return true;
    }
    const Tables &tables = Table();
    for (; i < ansi.size(); ++i) {
        if (tables.csvSpecial[static_cast<unsigned char>(ansi[i])])
            return true;
    }
    return false;
}

} // namespace

void TextBuffer::reserve(std::size_t bytes)
{
    if (bytes <= m_capacity)
        return;
    std::unique_ptr<char[]> grown(new char[bytes]);
    if (m_size > 0)
        std::memcpy(grown.get(), m_data.get(), m_size);
    m_data = std::move(grown);
    m_capacity = bytes;
}

void TextBuffer::grow(std::size_t bytes)
{
    reserve(std::max(m_capacity * 2, m_size + bytes + 4096));
}

namespace {

// Another code page's bytes are decoded first; its UTF-8 then goes through
// the tables, which take bytes from 0x80 as they are.
bool OtherCodePage(std::string_view ansi, QByteArray *utf8)
{
    const CodePage page = DatabaseCodePage();
    if (page == CodePage::Windows1252)
        return false;
    *utf8 = TextCodec::Of(page).decode(ansi).toUtf8();
    return true;
}

} // namespace

void AppendUtf8(TextBuffer &out, std::string_view ansi)
{
    QByteArray utf8;
    if (OtherCodePage(ansi, &utf8)) {
        out.append(std::string_view(utf8.constData(), std::size_t(utf8.size())));
        return;
    }
    AppendCoded<Utf8Coded>(out, ansi, Table().utf8, 3);
}

void AppendCsvField(TextBuffer &out, std::string_view ansi)
{
    if (!NeedsQuotes(ansi)) {
        AppendUtf8(out, ansi);
        return;
    }
    out.push_back('"');
    std::size_t from = 0;
    for (std::size_t quote = ansi.find('"'); quote != std::string_view::npos;
         quote = ansi.find('"', from)) {
        AppendUtf8(out, ansi.substr(from, quote + 1 - from));
        out.push_back('"');
        from = quote + 1;
    }
    AppendUtf8(out, ansi.substr(from));
    out.push_back('"');
}

void AppendJsonString(TextBuffer &out, std::string_view ansi)
{
    out.push_back('"');
    QByteArray utf8;
    if (OtherCodePage(ansi, &utf8)) {
        const Tables &tables = Table();
        for (const char c : utf8) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x80) {
                out.push_back(c);
                continue;
            }
            const Code &code = tables.json[byte];
            out.append(std::string_view(code.bytes, code.size));
        }
    } else {
        AppendCoded<JsonCoded>(out, ansi, Table().json, 6);
    }
    out.push_back('"');
}

} // namespace corvane
