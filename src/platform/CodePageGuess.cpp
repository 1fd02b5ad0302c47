// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CodePageGuess.h"

#include "platform/TextCodec.h"

#include <QHash>

#include <array>
#include <cmath>
#include <span>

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

// How often each letter from 0x80 on occurs in the running text of a
// language, per hundred letters; capitals count as a share of their small
// letters. Only the ratios between a language's letters matter.
struct Letter {
    char16_t c;
    double weight;
};

// clang-format off
constexpr Letter kFrench[] = {{u'é', 1.94}, {u'è', 0.31}, {u'ê', 0.22}, {u'à', 0.49}, {u'ç', 0.09},
    {u'â', 0.05}, {u'î', 0.05}, {u'ô', 0.06}, {u'û', 0.06}, {u'ù', 0.06}, {u'ë', 0.01}, {u'ï', 0.01},
    {u'œ', 0.02}};
constexpr Letter kGerman[] = {{u'ä', 0.58}, {u'ö', 0.44}, {u'ü', 0.99}, {u'ß', 0.31}};
constexpr Letter kSpanish[] = {{u'á', 0.50}, {u'é', 0.43}, {u'í', 0.72}, {u'ó', 0.83}, {u'ú', 0.17},
    {u'ñ', 0.31}, {u'ü', 0.01}};
constexpr Letter kPortuguese[] = {{u'á', 0.12}, {u'à', 0.07}, {u'â', 0.56}, {u'ã', 0.73},
    {u'ç', 0.53}, {u'é', 0.34}, {u'ê', 0.45}, {u'í', 0.13}, {u'ó', 0.30}, {u'ô', 0.64},
    {u'õ', 0.04}, {u'ú', 0.21}};
constexpr Letter kItalian[] = {{u'à', 0.60}, {u'è', 0.30}, {u'é', 0.05}, {u'ì', 0.10}, {u'ò', 0.10},
    {u'ù', 0.15}};
constexpr Letter kSwedish[] = {{u'å', 1.34}, {u'ä', 1.80}, {u'ö', 1.31}, {u'é', 0.02}};
constexpr Letter kDanish[] = {{u'æ', 0.87}, {u'ø', 0.94}, {u'å', 0.99}, {u'é', 0.02}};
constexpr Letter kIcelandic[] = {{u'á', 1.80}, {u'ð', 4.39}, {u'é', 0.65}, {u'í', 1.57},
    {u'ó', 0.99}, {u'ú', 0.61}, {u'ý', 0.23}, {u'þ', 1.45}, {u'æ', 0.87}, {u'ö', 0.78}};

constexpr Letter kPolish[] = {{u'ą', 0.99}, {u'ć', 0.40}, {u'ę', 1.11}, {u'ł', 1.82}, {u'ń', 0.20},
    {u'ó', 0.85}, {u'ś', 0.66}, {u'ź', 0.06}, {u'ż', 0.83}};
constexpr Letter kCzech[] = {{u'á', 0.87}, {u'č', 0.46}, {u'ď', 0.02}, {u'é', 0.63}, {u'ě', 1.22},
    {u'í', 1.64}, {u'ň', 0.01}, {u'ó', 0.02}, {u'ř', 0.38}, {u'š', 0.69}, {u'ť', 0.01},
    {u'ú', 0.05}, {u'ů', 0.20}, {u'ý', 1.00}, {u'ž', 0.72}};
constexpr Letter kSlovak[] = {{u'á', 2.00}, {u'ä', 0.10}, {u'č', 1.00}, {u'ď', 0.10}, {u'é', 0.70},
    {u'í', 1.50}, {u'ĺ', 0.01}, {u'ľ', 0.30}, {u'ň', 0.10}, {u'ó', 0.20}, {u'ô', 0.20},
    {u'ŕ', 0.01}, {u'š', 0.70}, {u'ť', 0.30}, {u'ú', 0.70}, {u'ý', 1.20}, {u'ž', 0.80}};
constexpr Letter kHungarian[] = {{u'á', 3.50}, {u'é', 4.20}, {u'í', 0.70}, {u'ó', 1.00},
    {u'ö', 1.00}, {u'ő', 0.90}, {u'ú', 0.30}, {u'ü', 0.60}, {u'ű', 0.20}};
constexpr Letter kCroatian[] = {{u'č', 1.10}, {u'ć', 0.60}, {u'đ', 0.20}, {u'š', 0.90},
    {u'ž', 0.70}};
constexpr Letter kRomanian[] = {{u'ă', 2.40}, {u'â', 0.70}, {u'î', 1.30}, {u'ş', 1.20},
    {u'ţ', 1.00}};

constexpr Letter kRussian[] = {{u'о', 10.97}, {u'е', 8.45}, {u'а', 8.01}, {u'и', 7.35},
    {u'н', 6.70}, {u'т', 6.26}, {u'с', 5.47}, {u'р', 4.73}, {u'в', 4.54}, {u'л', 4.40},
    {u'к', 3.49}, {u'м', 3.21}, {u'д', 2.98}, {u'п', 2.81}, {u'у', 2.62}, {u'я', 2.01},
    {u'ы', 1.90}, {u'ь', 1.74}, {u'г', 1.70}, {u'з', 1.65}, {u'б', 1.59}, {u'ч', 1.44},
    {u'й', 1.21}, {u'х', 0.97}, {u'ж', 0.94}, {u'ш', 0.73}, {u'ю', 0.64}, {u'ц', 0.48},
    {u'щ', 0.36}, {u'э', 0.32}, {u'ф', 0.26}, {u'ъ', 0.04}, {u'ё', 0.04}};
constexpr Letter kUkrainian[] = {{u'о', 9.40}, {u'а', 7.20}, {u'н', 6.50}, {u'и', 6.10},
    {u'і', 5.50}, {u'т', 5.40}, {u'р', 4.80}, {u'е', 4.70}, {u'в', 4.60}, {u'с', 4.00},
    {u'л', 3.70}, {u'к', 3.50}, {u'у', 3.40}, {u'д', 3.00}, {u'м', 2.90}, {u'п', 2.80},
    {u'з', 2.10}, {u'я', 2.00}, {u'б', 1.60}, {u'ь', 1.30}, {u'г', 1.30}, {u'ч', 1.20},
    {u'х', 1.20}, {u'й', 1.00}, {u'ю', 0.80}, {u'ц', 0.80}, {u'ї', 0.80}, {u'є', 0.80},
    {u'ж', 0.70}, {u'ш', 0.70}, {u'щ', 0.60}, {u'ф', 0.30}, {u'ґ', 0.02}};
constexpr Letter kBulgarian[] = {{u'а', 9.00}, {u'о', 8.50}, {u'е', 8.20}, {u'и', 7.60},
    {u'т', 7.10}, {u'н', 6.70}, {u'р', 5.00}, {u'с', 4.50}, {u'в', 4.40}, {u'к', 3.50},
    {u'л', 3.30}, {u'д', 3.10}, {u'п', 2.90}, {u'м', 2.70}, {u'ъ', 2.30}, {u'я', 2.10},
    {u'з', 1.90}, {u'г', 1.50}, {u'б', 1.30}, {u'ч', 1.30}, {u'у', 1.20}, {u'ж', 0.80},
    {u'х', 0.80}, {u'ц', 0.70}, {u'й', 0.60}, {u'ш', 0.60}, {u'щ', 0.50}, {u'ю', 0.20},
    {u'ф', 0.20}, {u'ь', 0.05}};
constexpr Letter kSerbian[] = {{u'а', 11.0}, {u'и', 9.00}, {u'о', 9.00}, {u'е', 8.00},
    {u'н', 6.00}, {u'ј', 4.60}, {u'т', 4.50}, {u'р', 4.50}, {u'с', 4.50}, {u'у', 4.00},
    {u'к', 3.70}, {u'в', 3.50}, {u'д', 3.20}, {u'л', 3.00}, {u'м', 3.00}, {u'п', 2.80},
    {u'з', 1.50}, {u'г', 1.50}, {u'б', 1.50}, {u'ч', 1.00}, {u'ш', 1.00}, {u'ћ', 1.00},
    {u'ж', 0.60}, {u'ц', 0.50}, {u'њ', 0.50}, {u'љ', 0.40}, {u'х', 0.20}, {u'ђ', 0.20},
    {u'ф', 0.20}, {u'џ', 0.10}, {u'ѓ', 0.10}, {u'ќ', 0.10}, {u'ѕ', 0.05}};

constexpr Letter kGreek[] = {{u'α', 10.0}, {u'ο', 8.80}, {u'ι', 6.90}, {u'ε', 6.90}, {u'τ', 8.00},
    {u'ν', 6.70}, {u'σ', 4.00}, {u'ς', 2.50}, {u'η', 4.50}, {u'ρ', 4.50}, {u'κ', 4.10},
    {u'π', 4.00}, {u'μ', 3.30}, {u'λ', 2.80}, {u'υ', 3.30}, {u'θ', 1.10}, {u'γ', 1.70},
    {u'δ', 1.70}, {u'ω', 1.20}, {u'χ', 1.00}, {u'φ', 0.80}, {u'β', 0.70}, {u'ξ', 0.40},
    {u'ζ', 0.30}, {u'ψ', 0.20}, {u'ά', 2.00}, {u'έ', 1.50}, {u'ί', 1.50}, {u'ό', 1.50},
    {u'ή', 1.00}, {u'ύ', 0.70}, {u'ώ', 0.60}, {u'ϊ', 0.10}, {u'ϋ', 0.05}, {u'ΐ', 0.02},
    {u'ΰ', 0.02}};

constexpr Letter kTurkish[] = {{u'ı', 5.10}, {u'ş', 1.80}, {u'ğ', 1.10}, {u'ü', 2.00},
    {u'ç', 1.20}, {u'ö', 0.80}, {u'İ', 1.30}, {u'â', 0.05}, {u'î', 0.02}, {u'û', 0.02}};

struct Language {
    CodePage page;
    std::span<const Letter> letters;
};

constexpr Language kLanguages[] = {
    {CodePage::Windows1252, kFrench}, {CodePage::Windows1252, kGerman},
    {CodePage::Windows1252, kSpanish}, {CodePage::Windows1252, kPortuguese},
    {CodePage::Windows1252, kItalian}, {CodePage::Windows1252, kSwedish},
    {CodePage::Windows1252, kDanish}, {CodePage::Windows1252, kIcelandic},
    {CodePage::Windows1250, kPolish}, {CodePage::Windows1250, kCzech},
    {CodePage::Windows1250, kSlovak}, {CodePage::Windows1250, kHungarian},
    {CodePage::Windows1250, kCroatian}, {CodePage::Windows1250, kRomanian},
    {CodePage::Windows1251, kRussian}, {CodePage::Windows1251, kUkrainian},
    {CodePage::Windows1251, kBulgarian}, {CodePage::Windows1251, kSerbian},
    {CodePage::Windows1253, kGreek}, {CodePage::Windows1254, kTurkish},
};

constexpr std::array<CodePage, 5> kSingleBytePages{CodePage::Windows1252, CodePage::Windows1250,
    CodePage::Windows1251, CodePage::Windows1253, CodePage::Windows1254};
// clang-format on

// Names and categories start with capitals, most other words do not.
constexpr double kCapitalShare = 0.15;
// A letter the language does not use.
constexpr double kForeignLetter = 1e-4;
// A byte the code page has no character for.
constexpr double kNoCharacter = 1e-6;
// A sign between two letters, as "³" or "¿" in the middle of a word.
constexpr double kSignInWord = 1e-3;
constexpr double kSign = 0.05;
// Letters of two scripts in one word, as "Crиme".
constexpr double kMixedScripts = 0.01;
// Three letters from 0x80 on in a row: rare in the Latin-script languages,
// where accents sit between plain letters.
constexpr double kAccentedRun = 0.05;
// What a single-byte page needs to be proposed: letters that read
// differently than in Windows-1252, and how much better the texts read, in
// natural log units.
constexpr std::size_t kMinDifferentLetters = 6;
constexpr double kMinAdvantage = 10;
// Bytes that read badly in every code page, such as random ones, read as
// none: the page proposed must read like a language of its own, at this
// much per letter.
constexpr double kMinPerLetter = -7;

// Each letter's log share in a language, capitals included.
class LanguageModel {
public:
    explicit LanguageModel(const Language &language) : m_page(language.page)
    {
        double total = 0;
        for (const Letter &letter : language.letters) {
            const QChar small(letter.c);
            const QChar capital = small.toUpper();
            total += letter.weight;
            if (capital != small && capital.unicode() >= 0x80)
                total += letter.weight * kCapitalShare;
        }
        for (const Letter &letter : language.letters) {
            const QChar small(letter.c);
            const QChar capital = small.toUpper();
            m_logShare.insert(letter.c, std::log(letter.weight / total));
            if (capital != small && capital.unicode() >= 0x80)
                m_logShare.insert(capital.unicode(),
                                  std::log(letter.weight * kCapitalShare / total));
        }
    }
    CodePage page() const { return m_page; }
    double logShare(char16_t c) const { return m_logShare.value(c, std::log(kForeignLetter)); }

private:
    CodePage m_page;
    QHash<char16_t, double> m_logShare;
};

const std::vector<LanguageModel> &LanguageModels()
{
    static const std::vector<LanguageModel> models = [] {
        std::vector<LanguageModel> built;
        for (const Language &language : kLanguages)
            built.emplace_back(language);
        return built;
    }();
    return models;
}

bool NoCharacter(QChar c)
{
    return c.isSurrogate() || (c.unicode() >= 0x80 && c.unicode() <= 0x9F);
}

// The texts as one code page shows them: how often each letter from 0x80 on
// occurs, and the log weight of everything else from 0x80 on, which does not
// depend on the language.
struct Reading {
    QHash<char16_t, std::size_t> letters;
    double rest = 0;
    std::size_t highLetters = 0;
    std::size_t differentLetters = 0; // from how Windows-1252 shows them
};

QChar::Script ScriptOf(QChar c)
{
    const QChar::Script script = c.script();
    return script == QChar::Script_Latin || script == QChar::Script_Cyrillic ||
                   script == QChar::Script_Greek
               ? script
               : QChar::Script_Common;
}

Reading Read(CodePage page, const std::vector<std::string> &texts)
{
    const TextCodec &codec = TextCodec::Of(page);
    const TextCodec &western = TextCodec::Of(CodePage::Windows1252);
    const bool latin = page == CodePage::Windows1252 || page == CodePage::Windows1250 ||
                       page == CodePage::Windows1254;
    Reading reading;
    for (const std::string &text : texts) {
        const QString shown = codec.decode(text);
        const QString inWestern = western.decode(text);
        // One character a byte: the single-byte code pages have no pairs.
        for (qsizetype start = 0; start < shown.size();) {
            if (!shown.at(start).isLetter()) {
                const QChar c = shown.at(start);
                if (static_cast<unsigned char>(text[std::size_t(start)]) >= 0x80) {
                    const bool inWord = start > 0 && start + 1 < shown.size() &&
                                        shown.at(start - 1).isLetter() &&
                                        shown.at(start + 1).isLetter();
                    reading.rest += std::log(NoCharacter(c) ? kNoCharacter
                                             : inWord       ? kSignInWord
                                                            : kSign);
                }
                ++start;
                continue;
            }
            qsizetype end = start;
            QChar::Script script = QChar::Script_Common;
            bool mixed = false;
            while (end < shown.size() && shown.at(end).isLetter()) {
                const QChar::Script own = ScriptOf(shown.at(end));
                if (own != QChar::Script_Common) {
                    mixed = mixed || (script != QChar::Script_Common && own != script);
                    script = own;
                }
                ++end;
            }
            for (qsizetype i = start; i < end; ++i) {
                const QChar c = shown.at(i);
                if (c.unicode() < 0x80)
                    continue;
                ++reading.letters[c.unicode()];
                ++reading.highLetters;
                if (c != inWestern.at(i))
                    ++reading.differentLetters;
                if (mixed)
                    reading.rest += std::log(kMixedScripts);
                const bool run = (i >= start + 2 && shown.at(i - 1).unicode() >= 0x80 &&
                                  shown.at(i - 2).unicode() >= 0x80) ||
                                 (i + 2 < end && shown.at(i + 1).unicode() >= 0x80 &&
                                  shown.at(i + 2).unicode() >= 0x80) ||
                                 (i > start && i + 1 < end && shown.at(i - 1).unicode() >= 0x80 &&
                                  shown.at(i + 1).unicode() >= 0x80);
                if (latin && run)
                    reading.rest += std::log(kAccentedRun);
            }
            start = end;
        }
    }
    return reading;
}

// How well the texts read in the page's best language.
double Readability(const Reading &reading, CodePage page)
{
    double best = -HUGE_VAL;
    for (const LanguageModel &model : LanguageModels()) {
        if (model.page() != page)
            continue;
        double score = reading.rest;
        for (auto it = reading.letters.cbegin(); it != reading.letters.cend(); ++it)
            score += double(it.value()) * model.logShare(it.key());
        best = std::max(best, score);
    }
    return best;
}

std::optional<CodePage> GuessSingleByte(const std::vector<std::string> &texts)
{
    const double western = Readability(Read(CodePage::Windows1252, texts), CodePage::Windows1252);
    std::optional<CodePage> best;
    double bestScore = western + kMinAdvantage;
    for (const CodePage page : kSingleBytePages) {
        if (page == CodePage::Windows1252)
            continue;
        const Reading reading = Read(page, texts);
        if (reading.differentLetters < kMinDifferentLetters)
            continue;
        const double score = Readability(reading, page);
        if (score < kMinPerLetter * double(reading.highLetters))
            continue;
        if (score >= bestScore) {
            best = page;
            bestScore = score;
        }
    }
    return best;
}

} // namespace

std::optional<CodePage> GuessCodePage(const std::vector<std::string> &texts)
{
    if (!PlausibleWindows1252(texts)) {
        // Korean before the Chinese code pages: Hangul lies within GBK's
        // common hanzi, while Chinese texts reach past the Hangul rows.
        constexpr std::array<CodePage, 4> kOrder{CodePage::ShiftJis, CodePage::Korean,
                                                 CodePage::Big5, CodePage::Gbk};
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
        if (best)
            return best;
    }
    return GuessSingleByte(texts);
}

} // namespace corvane
