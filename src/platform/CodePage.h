// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <span>

namespace corvane {

// The code pages a database's texts may be in. The file does not say which;
// the person chooses, per file.
enum class CodePage {
    Windows1252,
    Windows1250,
    Windows1251,
    Windows1253,
    Windows1254,
    ShiftJis,
    Big5,
    Gbk,
    Korean,
};

struct CodePageInfo {
    CodePage page;
    const char *name;    // as corvane.ini, --encoding and the JSON export write it
    const char *icuName; // the converter's name
    const char *label;   // as the database setup offers it
    const char *title;   // as a message names it
    bool doubleByte;
};

std::span<const CodePageInfo> CodePages();
const CodePageInfo &CodePageOf(CodePage page);
// By its name or converter name, in any case.
std::optional<CodePage> CodePageNamed(QStringView name);
QString CodePageName(CodePage page);
// "Windows-1252", "Shift-JIS", ...
QString CodePageTitle(CodePage page);
// "windows-1252, windows-1250, ...", for a message.
QString CodePageNames();

} // namespace corvane
