// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace corvane::cli {

// A command's arguments: the plain ones in order and the options by name.
// Options take their value as the next argument or after "=".
struct CliArguments {
    QStringList positional;
    QMap<QString, QString> options; // "-o" is kept as "--output"
    bool help = false;
};

// valueOptions are the long names the command knows ("--format"). False,
// with the message, for an unknown option or one without its value.
bool ParseArguments(const QStringList &arguments, const QStringList &valueOptions,
                    CliArguments *parsed, QString *message);

} // namespace corvane::cli
