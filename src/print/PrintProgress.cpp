// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PrintProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace corvane {

namespace {
constexpr int kSteps = 1000;
}

PrintProgress::PrintProgress(const QString &title, const QString &label, QWidget *parent)
    : m_box(std::make_unique<QProgressDialog>(label, QStringLiteral("Cancel"), 0, kSteps, parent))
{
    m_box->setObjectName(QStringLiteral("printProgress"));
    m_box->setWindowTitle(title);
    m_box->setWindowModality(Qt::ApplicationModal);
    m_box->setMinimumDuration(500);
    m_box->setAutoReset(false);
    m_box->setAutoClose(false);
    m_box->setValue(0);
}

PrintProgress::~PrintProgress() = default;

bool PrintProgress::step(double share)
{
    // A step a page would spend more on the box than on the pages.
    if (m_since.isValid() && m_since.elapsed() < 30)
        return true;
    m_since.start();
    const int value = qBound(0, int(share * kSteps), kSteps - 1);
    if (value != m_box->value())
        m_box->setValue(value);
    // Cancel must be heard before the box has come up, and between steps.
    QCoreApplication::processEvents();
    return !m_box->wasCanceled();
}

} // namespace corvane
