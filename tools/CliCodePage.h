// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CodePage.h"

#include <QString>

namespace corvane {
struct AppInfoBlock;
struct DbHeader;
class CodePageSample;
} // namespace corvane

namespace corvane::cli {

struct CliArguments;

// Where the code page of a run's texts came from.
enum class CodePageSource {
    Option,     // --encoding
    Remembered, // the window's choice for the file
    Guessed,    // from the file's texts, as the window proposes it
    Default,    // Windows-1252
};

struct CodePageChoice {
    CodePage page = CodePage::Windows1252;
    CodePageSource source = CodePageSource::Default;
};

// The code page of the file's texts, as the window would show them: the one
// --encoding names, else the one remembered for the file, else the window's
// guess from sample, read from the file when null. Makes it the database's
// code page.
CodePageChoice ChooseCodePage(const CliArguments &args, const QString &path,
                              const CodePageSample *sample = nullptr,
                              const DbHeader *header = nullptr, const AppInfoBlock *info = nullptr);

// "windows-1251 (remembered for this file)", for info.
QString CodePageDescription(const CodePageChoice &choice);

} // namespace corvane::cli
