// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProgramSettings.h"

#include "platform/AnsiCodec.h"
#include "platform/PathText.h"

namespace corvane {

// Reads the program's shared settings through the settings table and turns the text ones into the
// byte strings that ProgramSettings holds.
ProgramSettings ReadProgramSettings()
{
    ProgramSettings settings;
    // The key's AnsiText rule has already replaced a face Windows-1252 cannot hold.
    ToAnsi(ReadSetting(kListFontFaceKey), &settings.listFontFace);
    settings.listFontSize = ReadSettingInt(kListFontSizeKey);
    settings.listFontStyle = ReadSettingInt(kListFontStyleKey);
    settings.installToolPath = ReadInstallToolPath();
    return settings;
}

std::string ReadInstallToolPath()
{
    return PathToBytes(ReadSetting(kInstallToolKey));
}

} // namespace corvane
