// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/BrowseRecordWindow.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace corvane {

// The browser's find window: searches as the user types; F3 finds the next
// match, Shift+F3 the one before. The search of a key runs once the keys
// already waiting are handled, so that a burst of keys costs the search of
// its last text and not one of each, with the outcome of one each.
class FindBar : public QDialog {
    Q_OBJECT
public:
    explicit FindBar(BrowseRecordWindow *browser);

    void start(); // shows it with its text selected
    void findNext(bool forward);
    QString text() const;
    // Whether typed texts wait for their search.
    bool searchPending() const { return !m_typed.isEmpty(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void typed(const QString &text);
    void runTyped();
    void search(bool forward, bool fromCurrent);
    void showOutcome(const BrowseRecordWindow::FindOutcome &found, bool forward);

    BrowseRecordWindow *m_browser;
    QLineEdit *m_text = nullptr;
    QCheckBox *m_allCategories = nullptr;
    QLabel *m_status = nullptr;
    QTimer *m_typedTimer = nullptr;
    QStringList m_typed; // each text as a key left it, the oldest first
};

} // namespace corvane
