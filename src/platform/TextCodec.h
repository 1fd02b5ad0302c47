// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CodePage.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The conversion between a code page's bytes and the text a window shows.
// Every byte sequence survives decode and encode: a byte the code page has
// no character for shows as the lone surrogate U+DC00 plus the byte, which
// no entry control can add. Where a code page has two byte pairs for one
// character (Windows-31J's NEC and IBM rows), encode writes the one the
// code page prefers.
class TextCodec {
public:
    // Built the first time a code page is asked for, then shared.
    static const TextCodec &Of(CodePage page);

    CodePage page() const { return m_page; }
    bool doubleByte() const { return m_doubleByte; }
    // A byte that begins a pair of a double-byte code page.
    bool isLead(unsigned char byte) const { return m_lead[byte]; }

    QString decode(std::string_view bytes) const;
    // False when the text holds a character the code page cannot hold;
    // *bytes is then left unchanged.
    bool encode(QStringView text, std::string *bytes) const;
    // The code page has a byte or pair for the character.
    bool holds(char32_t c) const;

    static constexpr char16_t kEscapeBase = 0xDC00;

private:
    explicit TextCodec(CodePage page);

    static constexpr std::uint16_t kNone = 0xFFFF;

    CodePage m_page;
    bool m_doubleByte = false;
    std::array<char16_t, 256> m_single{};
    std::array<bool, 256> m_lead{};
    std::vector<char16_t> m_pairs;      // by lead * 256 + trail; 0 for none
    std::vector<std::uint16_t> m_bytes; // by UTF-16 unit: a byte, a pair, or kNone
};

} // namespace corvane
