// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPageLayout>

class QPagedPaintDevice;

namespace corvane {

// The paper of a PDF file: A4 upright inside the print's margins.
QPageLayout PrintPaper();

// Gives a printer the print's margins on the paper it has, so that its
// pages, their preview and the PDF file hold the text in one place.
void SetPrintMargins(QPagedPaintDevice &device);

} // namespace corvane
