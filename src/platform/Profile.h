// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace corvane {

// The INI profile service. A bare file name ("corvane.ini") lives in the
// user's configuration folder; a path with a folder is used as it is.
QString ProfilePath(const QString &fileName);

QString ReadProfileString(const QString &section, const QString &key, const QString &defaultValue,
                          const QString &fileName);
// Decimal text; empty or non-numeric text reads as 0.
int ReadProfileInt(const QString &section, const QString &key, const QString &defaultValue,
                   const QString &fileName);

bool WriteProfileString(const QString &section, const QString &key, const QString &value,
                        const QString &fileName);
bool WriteProfileInt(const QString &section, const QString &key, int value,
                     const QString &fileName);

// A value as a write stores it and a read gives it back: blanks and tabs
// around it dropped, line breaks turned into blanks, cut to the limit.
QString StoredProfileValue(const QString &value);

inline constexpr const char *kSettingsFile = "corvane.ini";

} // namespace corvane
