// SPDX-License-Identifier: GPL-3.0-or-later
#include "Cli.h"

#include "platform/Cleanup.h"

#include <QCoreApplication>

// Sets up Qt and the signal cleanup, then returns RunCli's result for the arguments without the
// program name.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    corvane::InstallCleanupOnSignals();
    QCoreApplication::setApplicationName(QStringLiteral("corvane-cli"));
    return corvane::cli::RunCli(QCoreApplication::arguments().mid(1));
}
