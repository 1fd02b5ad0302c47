// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CodePageGuess.h"

#include "platform/TextCodec.h"

#include <array>

namespace corvane {

namespace {

bool IsHigh(char c)
{
    return static_cast<unsigned char>(c) >= 0x80;
}

bool PlausibleWindows1252(const std::vector<std::string> &texts)
{
    std::size_t high = 0;
    std::size_t inRuns = 0;
    for (const std::string &text : texts) {
        for (std::size_t i = 0; i < text.size();) {
            std::size_t end = i;
            while (end < text.size() && IsHigh(text[end])) {
                switch (static_cast<unsigned char>(text[end])) {
                case 0x81:
                case 0x8D:
                case 0x8F:
                case 0x90:
                case 0x9D:
                    return false;
                default:
                    break;
                }
                ++end;
            }
            high += end - i;
            if (end - i >= 3)
                inRuns += end - i;
            i = end == i ? i + 1 : end;
        }
    }
    return inRuns * 2 <= high;
}

// Where a code page keeps the characters most of its texts are made of.
bool Common(CodePage page, unsigned lead, unsigned trail)
{
    switch (page) {
    case CodePage::ShiftJis: // punctuation, kana, level-1 kanji
        return lead >= 0x81 && lead <= 0x98;
    case CodePage::Big5: // punctuation, the most used hanzi
        return lead >= 0xA1 && lead <= 0xC6;
    case CodePage::Gbk: // punctuation, level-1 hanzi
        return trail >= 0xA1 && ((lead >= 0xA1 && lead <= 0xA3) || (lead >= 0xB0 && lead <= 0xD7));
    case CodePage::Korean: // punctuation and jamo, Hangul
        return trail >= 0xA1 && ((lead >= 0xA1 && lead <= 0xA4) || (lead >= 0xB0 && lead <= 0xC8));
    default:
        return false;
    }
}

// The share of pairs in the common range, or -1 when a pair is broken.
double Plausibility(CodePage page, const std::vector<std::string> &texts)
{
    const TextCodec &codec = TextCodec::Of(page);
    std::size_t pairs = 0;
    std::size_t common = 0;
    for (const std::string &text : texts) {
        const QString shown = codec.decode(text);
        for (const QChar c : shown) {
            if (c.isSurrogate())
                return -1;
        }
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto lead = static_cast<unsigned char>(text[i]);
            if (!codec.isLead(lead) || i + 1 == text.size())
                continue;
            const auto trail = static_cast<unsigned char>(text[i + 1]);
            ++pairs;
            common += Common(page, lead, trail) ? 1 : 0;
            ++i;
        }
    }
    return pairs == 0 ? -1 : double(common) / double(pairs);
}

} // namespace

std::optional<CodePage> GuessCodePage(const std::vector<std::string> &texts)
{
    if (PlausibleWindows1252(texts))
        return std::nullopt;
    // Korean before the Chinese code pages: Hangul lies within GBK's common
    // hanzi, while Chinese texts reach past the Hangul rows.
    constexpr std::array<CodePage, 4> kOrder{CodePage::ShiftJis, CodePage::Korean, CodePage::Big5,
                                             CodePage::Gbk};
    std::optional<CodePage> best;
    double bestShare = 0;
    for (const CodePage page : kOrder) {
        // Below four in five, no guess; on a tie the earlier one.
        const double share = Plausibility(page, texts);
        if (share >= 0.8 && share > bestShare) {
            best = page;
            bestShare = share;
        }
    }
    return best;
}

} // namespace corvane
