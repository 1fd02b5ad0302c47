// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SettingsKeys.h"

#include <cstdint>
#include <string>

namespace corvane {

// The settings the whole program shares, read once at start. The Font
// command and the setup window change them and write them back at once.
struct ProgramSettings {
    // Windows-1252 bytes, possibly blank-padded.
    std::string listFontFace = kListFontFaceKey.defaultValue;
    std::int32_t listFontSize = DefaultSettingInt(kListFontSizeKey);
    std::int32_t listFontStyle = DefaultSettingInt(kListFontStyleKey);
    // Bytes in the file system's encoding.
    std::string installToolPath = kInstallToolKey.defaultValue;
};

ProgramSettings ReadProgramSettings();

// The install tool's location as the settings keep it; the record browser
// reads it again each time it starts.
std::string ReadInstallToolPath();

} // namespace corvane
