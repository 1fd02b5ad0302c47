#include "CliOutput.h"
#include "CliSession.h"
#include "Commands.h"

#include "pdb/PdbCheck.h"

#include <QFile>

namespace corvane::cli {

namespace {

const char kUsage[] = "Usage: corvane-cli check FILE.pdb\n"
                      "\n"
                      "Reads the database as the window's Open does and reports what is\n"
                      "malformed, also where Open reads past it: record offsets that do not\n"
                      "ascend or lie outside the file, records shorter than 3 bytes or larger\n"
                      "than 4400, field offsets outside their record, fields that start inside\n"
                      "another field's text, records that run into the AppInfo block, texts\n"
                      "without their NUL or longer than their field. Exit status 0 only for a\n"
                      "sound file.";

} // namespace

int RunCheck(const QStringList &arguments)
{
    CliArguments args;
    if (const int status = ParseCommand(arguments, {}, 1, kUsage, &args); status >= 0)
        return status;
    const QString path = args.positional[0];
    {
        struct Ignoring : ListVisitor {
            void record(const WorkRecord &) override {}
        } ignoring;
        CliSession session;
        if (!session.read(path, ignoring))
            return kExitFailure;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        PrintError(QStringLiteral("Could not open %1: %2").arg(path, file.errorString()));
        return kExitFailure;
    }
    const QByteArray bytes = file.readAll();
    const std::vector<PdbFinding> findings = CheckPdb(
        reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
    for (const PdbFinding &finding : findings)
        PrintOut(QString::fromStdString(finding.text));
    if (!findings.empty()) {
        PrintOut(QStringLiteral("%1: %2 problem(s) found.").arg(path).arg(findings.size()));
        return kExitFailure;
    }
    PrintOut(QStringLiteral("%1: no problems found.").arg(path));
    return kExitOk;
}

} // namespace corvane::cli
