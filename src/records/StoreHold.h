// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace corvane {

class Document;

// One holder of the open working store: the first to take it opens it, the
// last to let it go closes it.
class StoreHold {
public:
    explicit StoreHold(Document &doc) : m_doc(doc) {}
    ~StoreHold() { release(); }
    StoreHold(const StoreHold &) = delete;
    StoreHold &operator=(const StoreHold &) = delete;

    // False when the store could not be opened (its warning shown).
    bool take();
    void release();
    bool held() const { return m_held; }

private:
    Document &m_doc;
    bool m_held = false;
};

} // namespace corvane
