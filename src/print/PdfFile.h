#pragma once

#include "print/PrintJob.h"

#include <QFont>
#include <QString>

namespace corvane {

// The print as a PDF file on A4 pages. An existing file is replaced only
// once the new one is complete. False with the reason in *error.
bool WritePdfFile(const PrintJob &job, const QFont &font, bool withNotes, const QString &path,
                  QString *error);

} // namespace corvane
