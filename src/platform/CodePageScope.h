// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/AnsiCodec.h"

namespace corvane {

// The database code page for a while, then the one before it again.
class CodePageScope {
public:
    explicit CodePageScope(CodePage page) : m_before(DatabaseCodePage())
    {
        SetDatabaseCodePage(page);
    }
    ~CodePageScope() { SetDatabaseCodePage(m_before); }
    CodePageScope(const CodePageScope &) = delete;
    CodePageScope &operator=(const CodePageScope &) = delete;

private:
    CodePage m_before;
};

} // namespace corvane
