// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace corvane {

class BrowseRecordWindow;

// The browser's find window: searches as the user types; F3 finds the next
// match, Shift+F3 the one before.
class FindBar : public QDialog {
    Q_OBJECT
public:
    explicit FindBar(BrowseRecordWindow *browser);

    void start(); // shows it with its text selected
    void findNext(bool forward);
    QString text() const;

private:
    void search(bool forward, bool fromCurrent);

    BrowseRecordWindow *m_browser;
    QLineEdit *m_text = nullptr;
    QCheckBox *m_allCategories = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace corvane
