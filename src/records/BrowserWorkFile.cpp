// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/BrowserWorkFile.h"

#include "format/PdbFormat.h"
#include "messages/Warnings.h"
#include "platform/AnsiCodec.h"
#include "store/Document.h"
#include "widgets/MessageBox.h"

#include <cstdint>
#include <string>

namespace corvane {

bool BrowserWorkFile::make()
{
    m_doc.setWorkFileName("arbeit.tps");
    Work &work = m_doc.work();
    work.setFileName(m_doc.workFileName());
    // What a run that never closed left behind is not replaced unasked.
    const LeftStore left = work.probeLeft();
    if (left.state == LeftStore::State::Damaged)
        return makeBesideDamaged();
    m_recovered = AskToRecoverWorkFile(work, left);
    if (!(m_recovered ? work.adopt() : work.create())) {
        showCreateError();
        return false;
    }
    m_made = true;
    return true;
}

// A damaged file is never deleted: it moves aside, and what still reads
// back whole from it is offered as the records of a store taken over.
bool BrowserWorkFile::makeBesideDamaged()
{
    Work &work = m_doc.work();
    std::string keptName;
    if (!work.keepAside(&keptName)) {
        ReportDamagedWorkFileStays(work);
        return false;
    }
    if (!work.create()) {
        showCreateError();
        return false;
    }
    m_made = true;
    std::int64_t records = 0;
    const bool salvaged = work.open() && work.salvage(keptName, &records);
    if (work.isOpen())
        work.close();
    m_recovered = OfferDamagedWorkFile(work, keptName, salvaged ? records : 0);
    // Records not taken leave with a store made anew.
    if (!m_recovered && records > 0 && !work.create()) {
        showCreateError();
        return false;
    }
    return true;
}

void BrowserWorkFile::showCreateError() const
{
    // The store's own text and number, also where the system's lies below.
    const StoreError &error = m_doc.work().lastError();
    const std::string text = RemoveTrailingBlanks(error.text) + "\n\r\n\r(" +
                             std::to_string(error.number) + ") " + m_doc.workFileName();
    ShowMessage(QString(), MsgIcon::None, FromAnsi(text));
}

void BrowserWorkFile::remove(bool report)
{
    if (m_doc.storeHolders() == 0 && !m_doc.work().remove() && report && m_made)
        ReportWorkFileLeft(m_doc.work());
}

} // namespace corvane
