// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QImage>
#include <QTimer>

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace corvane {

class PageSource;

enum class PreviewOutcome { Closed, Print };

// The print's pages one at a time, shown before the print is counted to
// its end: a long print would keep the window blank for a minute. The
// count goes on between the user's events, a few milliseconds at a time.
class PrintPreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit PrintPreviewWindow(PageSource &source, QWidget *parent = nullptr);

    PreviewOutcome outcome() const;
    int page() const { return m_page; } // 0-based
    void showPage(int index);

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    enum Zoom { FitPage, FitWidth, Percent50, Percent100, Percent200 };

    void countOn();
    void countToEnd();
    void countPast(int index);
    void updateCount();
    void step(int pages);
    void zoomBy(int direction);
    bool turnByWheel(int delta);
    double scale() const; // device-independent pixels per point
    void refresh();

    PageSource &m_source;
    int m_page = 0;
    int m_wheel = 0; // wheel turned past a page's edge, not yet a page
    QTimer m_counter;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pages = nullptr;
    QComboBox *m_zoom = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_view = nullptr;
    QImage m_picture; // the page at the zoom, in device pixels
    int m_picturePage = -1;
};

// Runs the preview window on the source.
PreviewOutcome PreviewPages(PageSource &source, QWidget *parent);

} // namespace corvane
