// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextCodec.h"

#include <QStringDecoder>

#include <memory>
#include <mutex>

namespace corvane {

namespace {

// 0x80-0x9F. The five codes Windows-1252 leaves undefined map to the C1
// controls of the same value, so every byte survives a round trip. The
// converter's own table differs there, so this one stays ours.
constexpr char16_t kHigh1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The one character the bytes decode to, or 0.
char16_t DecodeOne(const char *name, QStringDecoder &decoder, const char *bytes, qsizetype size)
{
    const QString text = decoder(QByteArrayView(bytes, size));
    if (decoder.hasError()) {
        // An error stays with a decoder; the next bytes get a fresh one.
        decoder = QStringDecoder(name, QStringDecoder::Flag::Stateless);
        return 0;
    }
    // The converter gives U+001A for some bytes it has no character for; no
    // byte from 0x80 is an ASCII character.
    if (text.size() != 1 || text.at(0).unicode() < 0x80 ||
        text.at(0) == QChar::ReplacementCharacter || text.at(0).isSurrogate())
        return 0;
    return text.at(0).unicode();
}

} // namespace

const TextCodec &TextCodec::Of(CodePage page)
{
    static std::array<std::unique_ptr<TextCodec>, 16> codecs;
    static std::array<std::once_flag, 16> built;
    const auto index = std::size_t(page);
    std::call_once(built[index], [&] { codecs[index].reset(new TextCodec(page)); });
    return *codecs[index];
}

TextCodec::TextCodec(CodePage page)
    : m_page(page), m_doubleByte(CodePageOf(page).doubleByte), m_bytes(0x10000, kNone)
{
    for (int b = 0; b < 0x80; ++b)
        m_single[std::size_t(b)] = char16_t(b);
    if (page == CodePage::Windows1252) {
        for (int b = 0x80; b < 0x100; ++b)
            m_single[std::size_t(b)] = b < 0xA0 ? kHigh1252[b - 0x80] : char16_t(b);
    } else {
        const char *name = CodePageOf(page).icuName;
        QStringDecoder decoder(name, QStringDecoder::Flag::Stateless);
        for (int b = 0x80; b < 0x100; ++b) {
            const char c = char(b);
            m_single[std::size_t(b)] = DecodeOne(name, decoder, &c, 1);
        }
        if (m_doubleByte) {
            m_pairs.assign(0x10000, 0);
            for (int lead = 0x81; lead < 0x100; ++lead) {
                if (m_single[std::size_t(lead)] != 0)
                    continue;
                for (int trail = 0x40; trail < 0x100; ++trail) {
                    const char pair[2] = {char(lead), char(trail)};
                    const char16_t unit = DecodeOne(name, decoder, pair, 2);
                    if (unit != 0) {
                        m_pairs[std::size_t(lead * 256 + trail)] = unit;
                        m_lead[std::size_t(lead)] = true;
                    }
                }
            }
        }
    }
    // A character with two pairs is written the way the converter prefers;
    // one with a byte and a pair as the byte (the single bytes come last).
    if (m_doubleByte) {
        QStringEncoder encoder(CodePageOf(page).icuName, QStringEncoder::Flag::Stateless);
        for (std::size_t i = 0; i < m_pairs.size(); ++i) {
            const char16_t unit = m_pairs[i];
            if (unit == 0 || m_bytes[unit] != kNone)
                continue;
            encoder.resetState();
            const QByteArray preferred = encoder(QStringView(&unit, 1));
            if (preferred.size() == 2)
                m_bytes[unit] = std::uint16_t((uchar(preferred[0]) << 8) | uchar(preferred[1]));
            if (m_bytes[unit] == kNone ||
                m_pairs[m_bytes[unit]] != unit) // the converter's choice must decode back
                m_bytes[unit] = std::uint16_t(i);
        }
    }
    for (int b = 0xFF; b >= 0; --b) {
        const char16_t unit = m_single[std::size_t(b)];
        if (unit != 0 || b == 0)
            m_bytes[unit] = std::uint16_t(b);
    }
}

QString TextCodec::decode(std::string_view bytes) const
{
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar *out = text.data();
    const std::size_t size = bytes.size();
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (m_lead[byte] && i + 1 < size) {
            const char16_t unit =
                m_pairs[std::size_t(byte) * 256 + static_cast<unsigned char>(bytes[i + 1])];
            if (unit != 0) {
                *out++ = QChar(unit);
                ++i;
                continue;
            }
        }
        const char16_t unit = m_single[byte];
        *out++ = QChar(unit != 0 || byte == 0 ? unit : char16_t(kEscapeBase + byte));
    }
    text.truncate(out - text.constData());
    return text;
}

bool TextCodec::encode(QStringView text, std::string *bytes) const
{
    std::string result;
    result.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x80) {
            result.push_back(char(unit));
            continue;
        }
        // Only a byte that decode shows so.
        if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF &&
            m_single[unit - kEscapeBase] == 0) {
            result.push_back(char(unit - kEscapeBase));
            continue;
        }
        const std::uint16_t code = c.isSurrogate() ? kNone : m_bytes[unit];
        if (code == kNone)
            return false;
        if (code > 0xFF)
            result.push_back(char(code >> 8));
        result.push_back(char(code & 0xFF));
    }
    *bytes = std::move(result);
    return true;
}

bool TextCodec::holds(char32_t c) const
{
    return c < 0xD800 || (c > 0xDFFF && c <= 0xFFFF) ? m_bytes[c] != kNone : false;
}

} // namespace corvane
