// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pages/PrintJob.h"

#include <QFont>
#include <QString>

#include <functional>

namespace corvane {

// The print as a PDF file on A4 pages. An existing file is replaced only
// once the new one is complete. The progress, when given, hears the share
// done and stops the work with a false. False with the reason in *error,
// or with no reason when the progress stopped it.
bool WritePdfFile(const PrintJob &job, const QFont &font, bool withNotes, const QString &path,
                  QString *error, const std::function<bool(double)> &progress = {});

} // namespace corvane
