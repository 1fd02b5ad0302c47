// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SettingsKeys.h"

#include "platform/AnsiCodec.h"
#include "platform/Profile.h"

namespace corvane {

namespace {

// The profile service's names of a key.
struct Names {
    // The bare file name makes the profile service use the user's configuration folder for every
    // key.
    explicit Names(const SettingKey &key)
        : section(QString::fromLatin1(key.section)), name(QString::fromLatin1(key.name)),
          file(QString::fromLatin1(kSettingsFile))
    {
    }
    QString section;
    QString name;
    QString file;
};

} // namespace

std::vector<SettingKey> SettingKeys()
{
    std::vector<SettingKey> keys = {kListFontFaceKey, kListFontSizeKey,       kListFontStyleKey,
                                    kUnsavedWorkKey,  kInstallToolKey,        kListFormatKey,
                                    kLastFolderKey,   kNewDatabaseCodePageKey};
    keys.insert(keys.end(), kRecentFileKeys.begin(), kRecentFileKeys.end());
    // Four sections times five names add 20 keys, so the list ends with 8 + 6 + 20 = 34.
    for (const char *section : kPlacementSections) {
        for (const char *name : kPlacementKeys)
            keys.push_back({section, name, ""});
    }
    return keys;
}

bool TakesSettingInt(const SettingKey &key, int value)
{
    switch (key.rule) {
    case SettingRule::Number:
        return value >= key.minimum && value <= key.maximum;
    case SettingRule::StyleWord:
        // For the font style, 4796 (weight 700 plus 4096) passes, while 32768 has a bit outside
        // 30719 and fails.
        return value >= 0 && (value & ~key.maximum) == 0;
    case SettingRule::Text:
    case SettingRule::AnsiText:
        break;
    }
    return true;
}

QString ReadSetting(const SettingKey &key)
{
    const Names names(key);
    QString value = ReadProfileString(names.section, names.name,
                                      QString::fromLatin1(key.defaultValue), names.file);
    // Number and StyleWord text goes back unchecked; ReadSettingInt applies those rules.
    if (key.rule != SettingRule::Text && key.rule != SettingRule::AnsiText)
        return value;
    if (key.maximum > 0)
        value.truncate(key.maximum);
    // Tested after the cut, so a character beyond the limit cannot bring in the default.
    if (key.rule == SettingRule::AnsiText && !IsAnsiRepresentable(value))
        return QString::fromLatin1(key.defaultValue);
    return value;
}

int ReadSettingInt(const SettingKey &key)
{
    const Names names(key);
    const int value = ReadProfileInt(names.section, names.name,
                                     QString::fromLatin1(key.defaultValue), names.file);
    // Text that is no number arrives as 0 and is checked like any other: for the font size "abc"
    // gives 0, which is in range, while 600 gives the default 9.
    return TakesSettingInt(key, value) ? value : DefaultSettingInt(key);
}

// The key's rule is not applied on writing, only on reading. False means the file could not be
// read or written.
bool WriteSetting(const SettingKey &key, const QString &value)
{
    const Names names(key);
    return WriteProfileString(names.section, names.name, value, names.file);
}

bool WriteSettingInt(const SettingKey &key, int value)
{
    const Names names(key);
    return WriteProfileInt(names.section, names.name, value, names.file);
}

} // namespace corvane
