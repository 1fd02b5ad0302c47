// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliOutput.h"

#include <cstdio>

namespace corvane::cli {

namespace {

// Sends the tool's text as UTF-8 to the standard streams or, while these pointers are set, appends
// it to the caller's arrays. The caller owns the arrays and must keep them alive until the capture
// is reset.
QByteArray *g_out = nullptr;
QByteArray *g_err = nullptr;

} // namespace

void CaptureOutput(QByteArray *out, QByteArray *err)
{
    g_out = out;
    g_err = err;
}

void PrintError(const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    if (g_err) {
        g_err->append(bytes);
        return;
    }
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void PrintOut(const QString &text)
{
    WriteOut(text.toUtf8() + '\n');
}

bool WriteOut(const QByteArray &bytes)
{
    if (g_out) {
        g_out->append(bytes);
        return true;
    }
    const std::size_t written =
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    // Buffered output may fail only when flushed, so both results count.
    return std::fflush(stdout) == 0 && written == std::size_t(bytes.size());
}

} // namespace corvane::cli
