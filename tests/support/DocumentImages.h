// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "format/PdbFormat.h"
#include "store/Document.h"

#include <string>

namespace corvane::test {

// A test's setup writes the document's images as a file or a person would
// have left them; the document hands them out read-only.
template <typename Edit> void EditHeader(Document &doc, Edit edit)
{
    DbHeader header = doc.header();
    edit(header);
    doc.setHeader(header);
}

template <typename Edit> void EditAppInfo(Document &doc, Edit edit)
{
    AppInfoBlock info = doc.appInfo();
    edit(info);
    doc.setAppInfo(info);
}

inline void SetName(Document &doc, const std::string &name)
{
    EditHeader(doc, [&](DbHeader &header) { SetDatabaseName(header, name); });
}

} // namespace corvane::test
