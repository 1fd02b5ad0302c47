// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CodePage.h"

#include <array>

namespace corvane {

namespace {

// clang-format off
constexpr std::array<CodePageInfo, 9> kCodePages{{
    {CodePage::Windows1252, "windows-1252", "windows-1252", "Western (Windows-1252)", "Windows-1252", false},
    {CodePage::Windows1250, "windows-1250", "windows-1250", "Central European (Windows-1250)", "Windows-1250", false},
    {CodePage::Windows1251, "windows-1251", "windows-1251", "Cyrillic (Windows-1251)", "Windows-1251", false},
    {CodePage::Windows1253, "windows-1253", "windows-1253", "Greek (Windows-1253)", "Windows-1253", false},
    {CodePage::Windows1254, "windows-1254", "windows-1254", "Turkish (Windows-1254)", "Windows-1254", false},
    {CodePage::ShiftJis, "shift_jis", "windows-31j", "Japanese (Shift-JIS, Windows-31J)", "Shift-JIS", true},
    {CodePage::Big5, "big5", "windows-950", "Traditional Chinese (Big5)", "Big5", true},
    {CodePage::Gbk, "gbk", "windows-936", "Simplified Chinese (GBK)", "GBK", true},
    {CodePage::Korean, "cp949", "windows-949", "Korean (EUC-KR, CP949)", "CP949", true},
}};
// clang-format on

} // namespace

// The span views a constant table that lives as long as the program, so callers may keep it. Its
// order is also the order of CodePageNames().
std::span<const CodePageInfo> CodePages()
{
    return kCodePages;
}

const CodePageInfo &CodePageOf(CodePage page)
{
    for (const CodePageInfo &info : kCodePages) {
        if (info.page == page)
            return info;
    }
    // A value without a row falls back to the first one, so the reference is valid for any input.
    // Windows-1252 has to stay first in the table for that.
    return kCodePages[0];
}

// Looks through the table's names and converter names first, then the aliases, and gives nothing
// for an empty or unknown name. " SJIS " is trimmed, matches no row and is found as the alias
// "sjis". Labels and titles are not searched, so "Shift-JIS" with a hyphen finds nothing, while
// "shift_jis" does.
std::optional<CodePage> CodePageNamed(QStringView name)
{
    const QStringView wanted = name.trimmed();
    for (const CodePageInfo &info : kCodePages) {
        if (wanted.compare(QLatin1String(info.name), Qt::CaseInsensitive) == 0 ||
            wanted.compare(QLatin1String(info.icuName), Qt::CaseInsensitive) == 0)
            return info.page;
    }
    // The names people know them by besides.
    struct Alias {
        const char *name;
        CodePage page;
    };
    static constexpr Alias kAliases[] = {
        {"cp1252", CodePage::Windows1252}, {"cp1250", CodePage::Windows1250},
        {"cp1251", CodePage::Windows1251}, {"cp1253", CodePage::Windows1253},
        {"cp1254", CodePage::Windows1254}, {"cp932", CodePage::ShiftJis},
        {"sjis", CodePage::ShiftJis},      {"cp950", CodePage::Big5},
        {"cp936", CodePage::Gbk},          {"euc-kr", CodePage::Korean},
    };
    for (const Alias &alias : kAliases) {
        if (wanted.compare(QLatin1String(alias.name), Qt::CaseInsensitive) == 0)
            return alias.page;
    }
    return std::nullopt;
}

// The result can be read back with CodePageNamed(), which compares against this same field.
QString CodePageName(CodePage page)
{
    return QLatin1String(CodePageOf(page).name);
}

QString CodePageTitle(CodePage page)
{
    return QLatin1String(CodePageOf(page).title);
}

// Lists one name for each row; converter names and aliases are left out, though CodePageNamed()
// takes them too.
QString CodePageNames()
{
    QString names;
    for (const CodePageInfo &info : kCodePages) {
        // The separator goes before each name but the first, so the list has none at its end.
        if (!names.isEmpty())
            names += QStringLiteral(", ");
        names += QLatin1String(info.name);
    }
    return names;
}

} // namespace corvane
