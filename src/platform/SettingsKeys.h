// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>
#include <vector>

namespace corvane {

// The list font's style word as the settings keep it: the weight in its low
// 11 bits plus 4096 italic, 8192 underline, 16384 strike-out.
inline constexpr int kListFontWeightMask = 2047;
inline constexpr int kListFontItalic = 4096;
inline constexpr int kListFontUnderline = 8192;
inline constexpr int kListFontStrikeOut = 16384;

// What a stored value must be for a read to take it.
enum class SettingRule {
    Text,      // anything; cut to `maximum` characters where that is not 0
    AnsiText,  // the same, and text Windows-1252 cannot hold gives the default
    Number,    // from `minimum` to `maximum`, else the default
    StyleWord, // not negative and no bit outside `maximum`, else the default
};

// One key of the settings file.
struct SettingKey {
    const char *section;
    const char *name;
    const char *defaultValue; // what a read gives where the file has no value
    SettingRule rule = SettingRule::Text;
    int minimum = 0;
    int maximum = 0;
};

inline constexpr char kGlobalSection[] = "Global";
inline constexpr char kMainSection[] = "Main";
inline constexpr char kBrowseRecordSection[] = "BrowseRecord";
inline constexpr char kUpRecordSection[] = "UpRecord";
inline constexpr char kEditCatSection[] = "EditCat";
inline constexpr char kRecentFilesSection[] = "Recent Files";
// A key per file, named by a digest of its path (FileCodePage.h).
inline constexpr char kCodePagesSection[] = "Code Pages";

inline constexpr int kListFontStyleBits =
    kListFontWeightMask | kListFontItalic | kListFontUnderline | kListFontStrikeOut;

// Font size 0 is the desktop's size, weight 0 normal; 512 is the largest size
// the font dialog lets one enter. UnsavedWork is where the changes of a run
// that could not end normally were kept; an empty RListFormat keeps the
// record list's own columns; LastFolder is the folder of the file last
// chosen, opened or saved, where the file dialogs start.
// clang-format off
inline constexpr SettingKey kListFontFaceKey{
    kGlobalSection, "TypeFace", "MS Sans Serif", SettingRule::AnsiText, 0, 20};
inline constexpr SettingKey kListFontSizeKey{
    kGlobalSection, "FontSize", "9", SettingRule::Number, 0, 512};
inline constexpr SettingKey kListFontStyleKey{
    kGlobalSection, "FontStyle", "400", SettingRule::StyleWord, 0, kListFontStyleBits};
inline constexpr SettingKey kUnsavedWorkKey{
    kGlobalSection, "UnsavedWork", ""};
inline constexpr SettingKey kInstallToolKey{
    kMainSection, "Instapp.exe", "", SettingRule::Text, 0, 255};
inline constexpr SettingKey kListFormatKey{
    kBrowseRecordSection, "RListFormat", ""};
inline constexpr SettingKey kLastFolderKey{
    kMainSection, "LastFolder", ""};
// The code page of a new database, by its name (CodePage.h).
inline constexpr SettingKey kNewDatabaseCodePageKey{
    kGlobalSection, "CodePage", "windows-1252", SettingRule::Text, 0, 32};
// clang-format on

// The files last opened or saved, newest first.
inline constexpr std::array<SettingKey, 6> kRecentFileKeys{{
    {kRecentFilesSection, "File1", ""},
    {kRecentFilesSection, "File2", ""},
    {kRecentFilesSection, "File3", ""},
    {kRecentFilesSection, "File4", ""},
    {kRecentFilesSection, "File5", ""},
    {kRecentFilesSection, "File6", ""},
}};

// Each window that remembers where it was keeps these five keys, read with
// an empty default, in a section of its own.
inline constexpr std::array<const char *, 4> kPlacementSections{kMainSection, kBrowseRecordSection,
                                                                kUpRecordSection, kEditCatSection};
inline constexpr char kMaximizeKey[] = "Maximize";
inline constexpr char kXPositKey[] = "XPosit";
inline constexpr char kYPositKey[] = "YPosit";
inline constexpr char kWidthKey[] = "Width";
inline constexpr char kHeightKey[] = "Height";
inline constexpr std::array<const char *, 5> kPlacementKeys{kMaximizeKey, kXPositKey, kYPositKey,
                                                            kWidthKey, kHeightKey};

// Every key above, the placement keys once for each of their sections.
std::vector<SettingKey> SettingKeys();

// The number of a default; the table writes them in plain digits.
constexpr int DefaultSettingInt(const SettingKey &key)
{
    int value = 0;
    for (const char *c = key.defaultValue; *c >= '0' && *c <= '9'; ++c)
        value = value * 10 + (*c - '0');
    return value;
}

// Whether a number keeps the key's rule.
bool TakesSettingInt(const SettingKey &key, int value);

// One key of the settings file, by the table's names, with its default and
// its rule.
QString ReadSetting(const SettingKey &key);
int ReadSettingInt(const SettingKey &key);
bool WriteSetting(const SettingKey &key, const QString &value);
bool WriteSettingInt(const SettingKey &key, int value);

} // namespace corvane
