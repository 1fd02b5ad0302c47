// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <utility>

namespace corvane {

class BrowseRecordWindow;
class Document;

// A step of the browser's undo history, already carried out once by the
// window that made it.
class HistoryStep {
public:
    explicit HistoryStep(QString text) : m_text(std::move(text)) {}
    virtual ~HistoryStep() = default;
    HistoryStep(const HistoryStep &) = delete;
    HistoryStep &operator=(const HistoryStep &) = delete;

    // What the menu names it by.
    const QString &text() const { return m_text; }

    // Backwards (undo) or forwards (redo) through the store and the
    // document, the browser following it. False when the store failed: its
    // warning has been shown and the records are as they were.
    virtual bool carryOut(bool forward, Document &doc, BrowseRecordWindow &browser) = 0;

private:
    QString m_text;
};

} // namespace corvane
