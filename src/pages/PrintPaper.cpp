// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/PrintPaper.h"

#include <QPageSize>
#include <QPagedPaintDevice>

namespace corvane {

namespace {

const QMarginsF kMargins(15, 15, 15, 15);
constexpr QPageLayout::Unit kUnit = QPageLayout::Millimeter;

} // namespace

QPageLayout PrintPaper()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, kMargins, kUnit);
}

void SetPrintMargins(QPagedPaintDevice &device)
{
    // A printer that cannot print that near the edge keeps its own, wider margins.
    device.setPageMargins(kMargins, kUnit);
}

} // namespace corvane
