// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/StoreHold.h"

namespace corvane {

class Document;

// The browser's run of the working file: made afresh as the browser starts,
// or taken over from a run that never closed, asking and warning as it goes;
// held open while the browser runs, and removed as it ends once nothing else
// holds the store.
class BrowserWorkFile {
public:
    explicit BrowserWorkFile(Document &doc) : m_doc(doc), m_store(doc) {}

    // False when neither worked, with the store's error shown.
    bool make();
    // The user chose to take over what a run that never closed left, or
    // what could be read from a damaged file that it left.
    bool recovered() const { return m_recovered; }
    // False when the store would not open (its warning shown).
    bool hold() { return m_store.take(); }
    void release() { m_store.release(); }
    // When nothing holds the store any more. Only a file this browser made
    // is its to report when it stays.
    void remove(bool report);

private:
    bool makeBesideDamaged();
    void showCreateError() const;

    Document &m_doc;
    StoreHold m_store;
    bool m_recovered = false;
    bool m_made = false;
};

} // namespace corvane
