// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CodePageGuess.h"

#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <random>

namespace corvane {
namespace {

// Checks which code page GuessCodePage proposes for a list of byte strings, and when it must
// propose none. Double-byte samples stand as raw bytes; single-byte samples stand as readable text
// that Encoded turns into bytes through the codec of their page, so the guess sees bytes and never
// the page's name. An expected nullopt means that no page is proposed, which is required of
// Western text, plain ASCII, very short lists and random bytes.
TEST(CodePageGuess, ProposesADoubleByteCodePageOnlyWhereItsTextsReadWell)
{
    struct Case {
        const char *what;
        std::vector<std::string> texts;
        std::optional<CodePage> expected;
    };
    // Trail bytes may lie in the ASCII range: the Traditional Chinese sample \xa6\x57 is one
    // character although 0x57 alone is W. In the Western row 0xE9 could begin a pair in each of
    // the four pages, but a space follows it, which is no trail byte in them. The e after \xdf is
    // written \x65 because the escape would otherwise take it in as a hex digit.
    const Case cases[] = {
        // 日本語のリスト, 名前, 東京
        {"Japanese",
         {"\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x8a\x83\x58\x83\x67", "\x96\xbc\x91\x4f",
          "\x93\x8c\x8b\x9e"},
         CodePage::ShiftJis},
        // 中文数据库, 名字, 北京
        {"SimplifiedChinese",
         {"\xd6\xd0\xce\xc4\xca\xfd\xbe\xdd\xbf\xe2", "\xc3\xfb\xd7\xd6", "\xb1\xb1\xbe\xa9"},
         CodePage::Gbk},
        // 中文資料庫, 名字, 台北
        {"TraditionalChinese",
         {"\xa4\xa4\xa4\xe5\xb8\xea\xae\xc6\xae\x77", "\xa6\x57\xa6\x72", "\xa5\x78\xa5\x5f"},
         CodePage::Big5},
        // 한국어 목록, 이름, 서울
        {"Korean",
         {"\xc7\xd1\xb1\xb9\xbe\xee \xb8\xf1\xb7\xcf", "\xc0\xcc\xb8\xa7", "\xbc\xad\xbf\xef"},
         CodePage::Korean},
        {"Western", {"Caf\xe9 cr\xe8me", "Gr\xf6\xdf\x65", "\x93quoted\x94 \x80 5"}, std::nullopt},
        {"Ascii", {"Books", "Title", "Author"}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GuessCodePage(c.texts), c.expected) << c.what;
}

// Texts as a person keeps them in a list, written in the code page given.
struct SingleByteCase {
    const char *what;
    // Used for encoding the sample and not handed to the guess. It differs from the expected
    // result in the rows that must bring no proposal.
    CodePage page;
    std::vector<QString> texts;
    std::optional<CodePage> expected;
};

// Returns one byte string for each text, in the same order. The check is EXPECT and not ASSERT
// because a fatal assertion needs a function that returns void; a text its page cannot hold
// therefore fails the test, but the loop goes on.
std::vector<std::string> Encoded(const SingleByteCase &c)
{
    std::vector<std::string> bytes;
    for (const QString &text : c.texts) {
        std::string encoded;
        EXPECT_TRUE(TextCodec::Of(c.page).encode(text, &encoded)) << c.what;
        bytes.push_back(encoded);
    }
    return bytes;
}

// These bytes are readable in Windows-1252 too, so being valid decides nothing and the letters
// have to. The Russian word Покупки is CF EE EA F3 EF EA E8 in Windows-1251, which Windows-1252
// shows as Ïîêóïêè: all letters, but no likely word.
TEST(CodePageGuess, ProposesASingleByteCodePageWhereItsLettersReadClearlyBetter)
{
    // Some rows hold each other in balance. Turkish ğ, ı and ş have the bytes 0xF0, 0xFD and 0xFE,
    // which are ð, ý and þ in Windows-1252, so a stronger pull towards Turkish endangers the
    // Icelandic row. In Hungarian á, é, ö and ü are the same in both pages, and only ő and ű (0xF5
    // and 0xFB, otherwise õ and û) speak for Windows-1250. The amount counts as well: the seven
    // letters of Покупки are enough, the five of Да and Нет are not.
    const SingleByteCase cases[] = {
        {"Russian",
         CodePage::Windows1251,
         {QStringLiteral("Покупки"), QStringLiteral("Товар"), QStringLiteral("Количество"),
          QStringLiteral("Хлеб"), QStringLiteral("Молоко"), QStringLiteral("купить два пакета"),
          QStringLiteral("Сыр")},
         CodePage::Windows1251},
        {"RussianNameAlone",
         CodePage::Windows1251,
         {QStringLiteral("Покупки")},
         CodePage::Windows1251},
        {"RussianCapitals",
         CodePage::Windows1251,
         {QStringLiteral("СПИСОК ДЕЛ"), QStringLiteral("ПОЗВОНИТЬ МАМЕ"),
          QStringLiteral("КУПИТЬ БИЛЕТЫ")},
         CodePage::Windows1251},
        {"Ukrainian",
         CodePage::Windows1251,
         {QStringLiteral("Адреси"), QStringLiteral("Ім'я"), QStringLiteral("Місто"),
          QStringLiteral("Київ, вулиця Хрещатик"), QStringLiteral("Львів")},
         CodePage::Windows1251},
        {"Bulgarian",
         CodePage::Windows1251,
         {QStringLiteral("Книги"), QStringLiteral("Заглавие"), QStringLiteral("Автор"),
          QStringLiteral("Под игото"), QStringLiteral("Иван Вазов")},
         CodePage::Windows1251},
        {"Greek",
         CodePage::Windows1253,
         {QStringLiteral("Επαφές"), QStringLiteral("Όνομα"), QStringLiteral("Τηλέφωνο"),
          QStringLiteral("Γιώργος Παπαδόπουλος"), QStringLiteral("Αθήνα")},
         CodePage::Windows1253},
        {"Turkish",
         CodePage::Windows1254,
         {QStringLiteral("Alışveriş listesi"), QStringLiteral("Ürün"), QStringLiteral("Miktar"),
          QStringLiteral("Yumurta ve şeker"), QStringLiteral("Kırmızı biber"),
          QStringLiteral("Değirmen yağı"), QStringLiteral("İstanbul")},
         CodePage::Windows1254},
        {"Polish",
         CodePage::Windows1250,
         {QStringLiteral("Zakupy"), QStringLiteral("Rzecz"), QStringLiteral("Ilość"),
          QStringLiteral("Jabłka i gruszki"), QStringLiteral("Masło"),
          QStringLiteral("Żółty ser, świeży chleb")},
         CodePage::Windows1250},
        {"Czech",
         CodePage::Windows1250,
         {QStringLiteral("Úkoly"), QStringLiteral("Název"), QStringLiteral("Poznámka"),
          QStringLiteral("Zavolat řediteli"), QStringLiteral("Koupit dárek pro dědečka"),
          QStringLiteral("Přečíst knihu"), QStringLiteral("Vrátit klíče sousedům")},
         CodePage::Windows1250},
        {"Hungarian",
         CodePage::Windows1250,
         {QStringLiteral("Bevásárlás"), QStringLiteral("Termék"), QStringLiteral("Mennyiség"),
          QStringLiteral("Kenyér és tőkehal"), QStringLiteral("Őszibarack, körte"),
          QStringLiteral("Gyümölcslé, sűrített tej"), QStringLiteral("Főzőtejszín"),
          QStringLiteral("Túró és friss hagyma a főzelékhez")},
         CodePage::Windows1250},
        // Western texts read as they are written.
        {"French",
         CodePage::Windows1252,
         {QStringLiteral("Recettes"), QStringLiteral("Plat"), QStringLiteral("Préparation"),
          QStringLiteral("Crème brûlée à la vanille"), QStringLiteral("Pâté de campagne"),
          QStringLiteral("Tarte aux pêches, très légère"), QStringLiteral("Façon grand-mère")},
         std::nullopt},
        {"German",
         CodePage::Windows1252,
         {QStringLiteral("Einkäufe"), QStringLiteral("Straße"), QStringLiteral("Größe"),
          QStringLiteral("Brötchen für das Frühstück"), QStringLiteral("Müller")},
         std::nullopt},
        {"Spanish",
         CodePage::Windows1252,
         {QStringLiteral("Teléfonos"), QStringLiteral("Señora Núñez"),
          QStringLiteral("Avenida de la Constitución"), QStringLiteral("Cumpleaños de María")},
         std::nullopt},
        {"Portuguese",
         CodePage::Windows1252,
         {QStringLiteral("Informações"), QStringLiteral("Situação"), QStringLiteral("Ações"),
          QStringLiteral("São Paulo, avó e mãe"), QStringLiteral("Conclusões")},
         std::nullopt},
        {"Danish",
         CodePage::Windows1252,
         {QStringLiteral("Indkøb"), QStringLiteral("Æbler og pærer"), QStringLiteral("Rødgrød"),
          QStringLiteral("Århus"), QStringLiteral("Smørrebrød")},
         std::nullopt},
        {"Icelandic",
         CodePage::Windows1252,
         {QStringLiteral("Þórður"), QStringLiteral("Reykjavík"), QStringLiteral("Sími"),
          QStringLiteral("Guðrún Ásgeirsdóttir"), QStringLiteral("Ísafjörður")},
         std::nullopt},
        // Too little to tell.
        {"ShortRussian",
         CodePage::Windows1251,
         {QStringLiteral("Да"), QStringLiteral("Нет")},
         std::nullopt},
        {"ShortGreek", CodePage::Windows1253, {QStringLiteral("Ναι")}, std::nullopt},
        {"ShortTurkish", CodePage::Windows1254, {QStringLiteral("ışık")}, std::nullopt},
        {"ShortPolish", CodePage::Windows1250, {QStringLiteral("Łódź")}, std::nullopt},
        // Reads the same in Windows-1252: nothing to choose.
        {"TurkishWithWesternLetters",
         CodePage::Windows1254,
         {QStringLiteral("Gül"), QStringLiteral("Çiçek"), QStringLiteral("Köprü üstü"),
          QStringLiteral("Göç")},
         std::nullopt},
    };
    // A row whose text cannot be encoded reports that from Encoded first, under the same name; the
    // mismatch that may follow is then only a consequence.
    for (const SingleByteCase &c : cases)
        EXPECT_EQ(GuessCodePage(Encoded(c)), c.expected) << c.what;
}

// Bytes that are no text in any code page bring no proposal, however one
// of them happens to score against Windows-1252.
TEST(CodePageGuess, ProposesNothingForRandomBytes)
{
    // The seed is fixed and the C++ standard defines the output of mt19937, so each run sees the
    // same bytes. The ranges are taken with a remainder because the results of the standard
    // distributions may differ between libraries.
    std::mt19937 random(1904);
    for (int round = 0; round < 200; ++round) {
        // One to eight texts, so the list itself is never empty.
        std::vector<std::string> texts(1 + random() % 8);
        for (std::string &text : texts) {
            // Lengths run from 0 to 39; an empty text among the others is a permitted input.
            text.resize(random() % 40);
            // Values run from 1 to 255: NUL is left out, and ASCII and high bytes are mixed.
            for (char &c : text)
                c = char(1 + random() % 255);
        }
        // The generator runs on from round to round, so a failing round can be repeated only by
        // running the ones before it as well.
        EXPECT_EQ(GuessCodePage(texts), std::nullopt) << round;
    }
}

} // namespace
} // namespace corvane
