// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Document.h"

namespace corvane {

Document::Document(QObject *parent) : QObject(parent) {}

Document::~Document() = default;

void Document::setModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

void Document::markChanged()
{
    setModified(true);
}

void Document::dropChanges()
{
    setModified(false);
}

void Document::followHistory(bool atSavedState)
{
    setModified(!atSavedState);
}

void Document::restoreEditState(const EditState &state)
{
    m_marks = state.marks;
    setModified(state.modified);
}

void Document::tellOpened()
{
    emit opened();
}

void Document::tellClosed()
{
    emit closed();
}

void Document::markSaved()
{
    setModified(false);
    m_marks.saved = ++m_marks.clock;
}

void Document::markLastingChange()
{
    setModified(true);
    m_marks.lasting = ++m_marks.clock;
}

} // namespace corvane
