// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/InputNotice.h"

#include <QAccessible>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

namespace corvane {

namespace {

// Shows a passing balloon by a control, made at the first notice as a child label and reused for
// later ones. The label is found again by its object name, so no other record of it is kept, and
// it is deleted with its control. Event filters on the control, the balloon and the window hide
// it, and so does a timer that each notice starts afresh.
constexpr int kShownMs = 8000;
const char kNoticeName[] = "inputNotice";

// Hides the balloon with its control, and at a click on it where the
// platform does not let clicks through.
class NoticeHider : public QObject {
public:
    NoticeHider(QLabel *notice, QObject *parent) : QObject(parent), m_notice(notice) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusOut:
        case QEvent::Hide:
        case QEvent::WindowDeactivate:
        case QEvent::MouseButtonPress:
            m_notice->hide();
            break;
        default:
            break;
        }
        // The event still goes on to its receiver, so a click or a change of focus has its usual
        // effect.
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel *m_notice;
};

QLabel *NoticeOf(const QWidget *control)
{
    // Only direct children count, since a widget nested in the control could have a balloon of its
    // own under the same name.
    return control->findChild<QLabel *>(QLatin1String(kNoticeName), Qt::FindDirectChildrenOnly);
}

} // namespace

void ShowInputNotice(QWidget *control, const QString &text, const QRect &near)
{
    QLabel *notice = NoticeOf(control);
    if (!notice) {
        // Clicks go through to the controls it covers, where the platform
        // lets them.
        notice = new QLabel(control, Qt::ToolTip | Qt::BypassGraphicsProxyWidget |
                                         Qt::WindowTransparentForInput);
        notice->setObjectName(QLatin1String(kNoticeName));
        notice->setAttribute(Qt::WA_ShowWithoutActivating);
        notice->setForegroundRole(QPalette::ToolTipText);
        notice->setBackgroundRole(QPalette::ToolTipBase);
        notice->setPalette(QToolTip::palette());
        notice->setFont(QToolTip::font());
        notice->setAutoFillBackground(true);
        notice->setFrameStyle(QFrame::Box | QFrame::Plain);
        notice->setMargin(4);
        notice->setWordWrap(true);
        notice->setTextFormat(Qt::PlainText);
        auto *timer = new QTimer(notice);
        timer->setObjectName(QStringLiteral("inputNoticeTimer"));
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, notice, &QWidget::hide);
        // The filters are children of the balloon and are deleted with it; Qt then drops them from
        // the window, which may outlive the control.
        control->installEventFilter(new NoticeHider(notice, notice));
        notice->installEventFilter(new NoticeHider(notice, notice));
        if (QWidget *window = control->window(); window != control)
            window->installEventFilter(new NoticeHider(notice, notice));
    }
    notice->setText(text);
    notice->setAccessibleName(text);
    const QScreen *screen = control->screen();
    const int widest = screen ? screen->availableGeometry().width() / 2 : 600;
    // On a screen with 1920 pixels available, text wraps at 960, or at the control's own width if
    // that is larger.
    notice->setMaximumWidth(std::max(widest, control->width()));
    notice->adjustSize();
    const QRect place = near.isValid() ? near.intersected(control->rect()) : control->rect();
    // QRect::bottom() is the last row inside, so one more is added: a control 20 high puts the
    // balloon at y 20.
    QPoint at = control->mapToGlobal(QPoint(place.left(), place.bottom() + 1));
    if (screen) {
        const QRect room = screen->availableGeometry();
        // Above it where the screen ends below it.
        if (at.y() + notice->height() > room.bottom())
            at.setY(control->mapToGlobal(place.topLeft()).y() - notice->height());
        // The inner max matters for a balloon wider than the screen: std::clamp is undefined when
        // its upper bound is below its lower one.
        at.setX(
            std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - notice->width())));
    }
    notice->move(at);
    notice->show();
    notice->raise();
    notice->findChild<QTimer *>(QStringLiteral("inputNoticeTimer"))->start(kShownMs);
    // A screen reader reads it out too.
    QAccessibleEvent event(notice, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

QLabel *ShownInputNotice(const QWidget *control)
{
    QLabel *notice = NoticeOf(control);
    return notice && notice->isVisible() ? notice : nullptr;
}

} // namespace corvane
