// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

class QLineEdit;
class QTextBrowser;
class QToolButton;
class QTreeWidget;

namespace corvane {

// The manual in a window of its own: its headings at the side, the text,
// a find field, Back and Forward. It blocks nothing, and a modal window
// open at the time does not block it.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // The one help window at that section of the manual, raised; opened
    // over the modal window on top, else over the frame, so that it takes
    // keys while that window waits for its answer. False, with nothing
    // shown, when the file cannot be read.
    static bool Open(const QString &manualFile, const QString &section, QWidget *frame);
    static HelpWindow *Current();

    bool load(const QString &manualFile);
    void showSection(const QString &section);
    // The next match of the find field's text after the cursor, from the
    // start again past the end; false when the text has none.
    bool findNext(bool backward = false);
    QTextBrowser *text() const { return m_text; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillContents();
    void keepOver(QWidget *host);

    QUrl m_manual;
    QPointer<QWidget> m_frame;
    QPointer<QWidget> m_host;
    QTextBrowser *m_text = nullptr;
    QTreeWidget *m_contents = nullptr;
    QLineEdit *m_find = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_forward = nullptr;
};

} // namespace corvane
