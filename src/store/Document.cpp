// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Document.h"

namespace corvane {

Document::Document(QObject *parent) : QObject(parent) {}

Document::~Document() = default;

void Document::markSaved()
{
    modified = false;
    marks.saved = ++marks.clock;
}

void Document::markLastingChange()
{
    modified = true;
    marks.lasting = ++marks.clock;
}

} // namespace corvane
