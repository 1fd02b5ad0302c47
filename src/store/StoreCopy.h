// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTemporaryDir>

#include <string>

namespace corvane {

// A writable copy of a store file and its journal, in a folder of its own
// that goes, with the copy, when this object does (also on a signal). The
// original is only read, whatever its permissions.
class StoreCopy {
public:
    explicit StoreCopy(const std::string &fileName);
    ~StoreCopy();
    StoreCopy(const StoreCopy &) = delete;
    StoreCopy &operator=(const StoreCopy &) = delete;

    bool made() const { return m_made; }
    const std::string &fileName() const { return m_copyName; } // the copy's
    void dropJournal() const;

private:
    QTemporaryDir m_folder;
    std::string m_copyName;
    std::string m_paths[3];
    bool m_made = false;
};

} // namespace corvane
