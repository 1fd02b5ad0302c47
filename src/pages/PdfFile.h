// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pages/PrintJob.h"
#include "platform/CodePage.h"

#include <QFont>
#include <QString>

#include <functional>

namespace corvane {

// The print as a PDF file on A4 pages. An existing file is replaced only
// once the new one is complete. The progress, when given, hears the share
// done and stops the work with a false. False with the reason in *error,
// or with no reason when the progress stopped it. Made, but with text that
// only a face no document may embed has, it is true and *notice says what
// was left out (empty otherwise). The language, a tag such as "ja", is the
// document's where given.
bool WritePdfFile(const PrintJob &job, const QFont &font, bool withNotes, const QString &path,
                  QString *error, const std::function<bool(double)> &progress = {},
                  QString *notice = nullptr, const QString &language = {});

// The language a code page's texts are in, where it holds one language's
// script only: "ja" for Shift-JIS, none for Windows-1252's many.
QString CodePageLanguage(CodePage page);

} // namespace corvane
