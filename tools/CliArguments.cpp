// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliArguments.h"

namespace corvane::cli {

// Sorts the arguments in one pass into plain ones, the help flag and options with values, starting
// from an emptied result. On a fault it stops at once, leaving in parsed what came before. After
// "--" everything is plain, and a lone "-" is plain too.
bool ParseArguments(const QStringList &arguments, const QStringList &valueOptions,
                    CliArguments *parsed, QString *message)
{
    *parsed = CliArguments();
    bool plainOnly = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (plainOnly || argument == QLatin1String("-") || !argument.startsWith(QLatin1Char('-'))) {
            parsed->positional.append(argument);
            continue;
        }
        if (argument == QLatin1String("--")) {
            plainOnly = true;
            continue;
        }
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            parsed->help = true;
            continue;
        }
        QString name = argument;
        QString value;
        bool hasValue = false;
        // Splits at the first "=": "--output=a=b" gives the value "a=b". Short options are not
        // split, so "-o=x" is unknown.
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (argument.startsWith(QLatin1String("--")) && equals > 0) {
            name = argument.left(equals);
            value = argument.mid(equals + 1);
            hasValue = true;
        }
        if (name == QLatin1String("-o"))
            name = QStringLiteral("--output");
        if (!valueOptions.contains(name)) {
            *message = QStringLiteral("Unknown option: %1").arg(argument);
            return false;
        }
        if (!hasValue) {
            if (i + 1 >= arguments.size()) {
                *message = QStringLiteral("The option %1 needs a value.").arg(argument);
                return false;
            }
            // Takes the next argument whatever it looks like, so in "--format -h" the "-h" is the
            // value.
            value = arguments[++i];
        }
        // A repeated option keeps its last value.
        parsed->options.insert(name, value);
    }
    return true;
}

} // namespace corvane::cli
