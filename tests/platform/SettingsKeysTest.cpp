// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SettingsKeys.h"

#include "platform/Profile.h"
#include "support/TestSupport.h"

#include <QFile>

#include <cstring>
#include <string>
#include <vector>

namespace corvane {
namespace {

using SettingsKeysTest = test::TempDirTest;

// The settings file as earlier runs of the program wrote it, and as they
// will read it again.
struct FileKey {
    const char *section;
    const char *name;
    // The default as Read() gives it, so a number key has its decimal text here: "9" for FontSize.
    const char *defaultValue;
    // A number to write; other keys are written their own section and name.
    const char *number = nullptr;
    // Stored values that read as the default.
    std::vector<QString> refused = {};
};

// The list is built once, on the first call, and the same rows serve both tests.
const std::vector<FileKey> &FileKeys()
{
    static const std::vector<FileKey> keys = [] {
        // A row with a number also needs it for writing: "Global FontSize" would turn into 0
        // through toInt(), where "12" gives 12.
        std::vector<FileKey> all = {
            {"Global", "TypeFace", "MS Sans Serif", nullptr, {QStringLiteral("Gr\u00fc\u03a9e")}},
            {"Global", "FontSize", "9", "12", {"513", "-1", "99999999999"}},
            {"Global", "FontStyle", "400", "12988", {"2048", "32768", "-1"}},
            {"Global", "UnsavedWork", ""},
            {"Main", "Instapp.exe", ""},
            {"BrowseRecord", "RListFormat", ""},
            {"Main", "LastFolder", ""},
            {"Global", "CodePage", "windows-1252"},
        };
        for (const char *name : {"File1", "File2", "File3", "File4", "File5", "File6"})
            all.push_back({"Recent Files", name, ""});
        // Four windows' sections with five names each make 20 rows; with the 8 above and the 6
        // recent files the list has 34.
        for (const char *section : {"Main", "BrowseRecord", "UpRecord", "EditCat"}) {
            for (const char *name : {"Maximize", "XPosit", "YPosit", "Width", "Height"})
                all.push_back({section, name, ""});
        }
        return all;
    }();
    return keys;
}

// The result points into `keys`, so that vector has to outlive it. Section and name are compared
// by content and by case; null means that no key has both.
const SettingKey *Find(const std::vector<SettingKey> &keys, const FileKey &wanted)
{
    for (const SettingKey &key : keys) {
        if (std::strcmp(key.section, wanted.section) == 0 &&
            std::strcmp(key.name, wanted.name) == 0)
            return &key;
    }
    return nullptr;
}

// A StyleWord is stored as a number as well, so it goes through the integer calls.
bool IsNumber(const SettingKey &key)
{
    return key.rule == SettingRule::Number || key.rule == SettingRule::StyleWord;
}

// Both kinds of key come out as text, so that one comparison with a FileKey's strings serves them
// all.
std::string Read(const SettingKey &key)
{
    return IsNumber(key) ? std::to_string(ReadSettingInt(key)) : ReadSetting(key).toStdString();
}

// Section and name together differ for each row: File1 gets "Recent Files File1". A key that took
// another's place would be read back with the wrong text.
QString Written(const FileKey &key)
{
    return key.number ? QString::fromLatin1(key.number)
                      : QStringLiteral("%1 %2").arg(key.section, key.name);
}

TEST_F(SettingsKeysTest, EveryKeyReadsItsDefaultThenWhatWasWritten)
{
    const std::vector<SettingKey> keys = SettingKeys();
    // The rows here are distinct and each is looked up below, so equal sizes also mean that the
    // program has no key this list lacks.
    ASSERT_EQ(keys.size(), FileKeys().size());
    for (const FileKey &expected : FileKeys()) {
        SCOPED_TRACE(std::string(expected.section) + "/" + expected.name);
        const SettingKey *key = Find(keys, expected);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(Read(*key), expected.defaultValue);
    }
    // Reading a default must not create the file.
    EXPECT_FALSE(QFile::exists(ProfilePath(QString::fromLatin1(kSettingsFile))));

    // All into one file, each its own value: no two keys share a place.
    for (const FileKey &expected : FileKeys()) {
        // The loop above has asserted that each key is found, so the pointer is used unchecked.
        const SettingKey &key = *Find(keys, expected);
        ASSERT_TRUE(IsNumber(key) ? WriteSettingInt(key, Written(expected).toInt())
                                  : WriteSetting(key, Written(expected)));
    }
    // The file is read only after the last write, so a later key that overwrote an earlier one
    // shows up below.
    const QByteArray text = ReadFile(ProfilePath(QString::fromLatin1(kSettingsFile)));
    for (const FileKey &expected : FileKeys()) {
        SCOPED_TRACE(std::string(expected.section) + "/" + expected.name);
        EXPECT_EQ(Read(*Find(keys, expected)), Written(expected).toStdString());
        // The same value read by plain section and name, past the key: this ties the key to its
        // place in the file.
        EXPECT_EQ(ReadProfileString(expected.section, expected.name, QString(), kSettingsFile)
                      .toStdString(),
                  Written(expected).toStdString());
        // Names as the file has always spelt them.
        EXPECT_TRUE(text.contains("[" + QByteArray(expected.section) + "]"));
        // The line break before the name makes it start a line, so a longer name with the same
        // ending does not count.
        EXPECT_TRUE(text.contains("\n" + QByteArray(expected.name) + "="));
    }
}

TEST_F(SettingsKeysTest, StoredValueOutsideAKeysRuleReadsAsItsDefault)
{
    const std::vector<SettingKey> keys = SettingKeys();
    for (const FileKey &expected : FileKeys()) {
        SCOPED_TRACE(std::string(expected.section) + "/" + expected.name);
        const SettingKey *key = Find(keys, expected);
        ASSERT_NE(key, nullptr);
        // A key with a rule has cases here that break it.
        EXPECT_EQ(expected.refused.empty(), key->rule == SettingRule::Text);
        for (const QString &stored : expected.refused) {
            SCOPED_TRACE(stored.toStdString());
            // Written past the key's own write call, so that nothing on that side can turn the
            // value down first.
            ASSERT_TRUE(WriteProfileString(expected.section, expected.name, stored, kSettingsFile));
            // FontSize stored as "513", for one, reads as 9. Each refused value replaces the one
            // before it.
            EXPECT_EQ(Read(*key), expected.defaultValue);
        }
    }
}

} // namespace
} // namespace corvane
