#include "CliOutput.h"

#include <QSaveFile>

#include <cstdio>

namespace corvane::cli {

void PrintError(const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void PrintOut(const QString &text)
{
    WriteOut(text.toUtf8() + '\n');
}

bool WriteOut(const QByteArray &bytes)
{
    const std::size_t written =
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    return std::fflush(stdout) == 0 && written == std::size_t(bytes.size());
}

bool WriteResult(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty()) {
        if (WriteOut(bytes))
            return true;
        PrintError(QStringLiteral("Could not write to standard output."));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        PrintError(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

} // namespace corvane::cli
