// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/StoreHold.h"

#include "files/OpenWorkFile.h"
#include "messages/Warnings.h"
#include "store/Document.h"

namespace corvane {

bool StoreHold::take()
{
    if (m_held)
        return true;
    // Counted after the store has opened, so a failed take() leaves nothing to release.
    if (m_doc.storeHolders() == 0 && !OpenWorkFile(m_doc))
        return false;
    m_doc.addStoreHolder();
    m_held = true;
    return true;
}

void StoreHold::release()
{
    // The destructor calls this too; the flag keeps one hold from being dropped twice.
    if (!m_held)
        return;
    m_held = false;
    if (m_doc.dropStoreHolder())
        m_doc.work().close();
}

} // namespace corvane
