// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/WindowKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QWindow>

#include <vector>

namespace corvane {

namespace {

class CommandButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    bool event(QEvent *event) override
    {
        // The mnemonic: Qt would animate a press and click 100 ms later,
        // by when another window may have opened.
        if (event->type() == QEvent::Shortcut) {
            if (WindowMayAct(this) && isEnabled() && isVisible())
                click();
            return true;
        }
        return QPushButton::event(event);
    }
};

class GuardedKey : public QShortcut {
public:
    GuardedKey(const QKeySequence &key, QWidget *owner, const QWidget *alsoFrom)
        : QShortcut(key, owner), m_owner(owner), m_alsoFrom(alsoFrom)
    {
        setContext(Qt::WindowShortcut);
    }
    bool mayAct() const { return m_owner && WindowMayAct(m_owner, m_alsoFrom.data()); }
    // Whether a key typed into this window would reach the shortcut: as
    // for Qt, a drop-down's list or a tool window counts as the window it
    // belongs to.
    bool servesWindow(const QWidget *window) const
    {
        while ((window->windowType() == Qt::Popup || window->windowType() == Qt::Tool) &&
               window->parentWidget())
            window = window->parentWidget()->window();
        return m_owner &&
               (m_owner->window() == window || (m_alsoFrom && m_alsoFrom->window() == window));
    }

private:
    QPointer<QWidget> m_owner;
    QPointer<const QWidget> m_alsoFrom;
};

// Windows that take the activation of their own: a popup gives it back
// itself, a tooltip never had it.
bool TakesActivation(const QWidget *window)
{
    const Qt::WindowType type = window->windowType();
    return window->isWindow() && type != Qt::Popup && type != Qt::ToolTip &&
           type != Qt::SplashScreen && type != Qt::Desktop;
}

// The program's main window: the first shown window of its own.
QWidget *MainWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->windowType() == Qt::Window && !window->parentWidget() && window->isVisible())
            return window;
    }
    return nullptr;
}

// A refused key must not be swallowed by its shortcut: it belongs to the
// focused control (the find field's Return, a drop-down's Return), so the
// shortcut is overridden before Qt matches it. Watching every window, it
// also hands the activation back as a window closes.
class KeyGuard : public QObject {
public:
    std::vector<QPointer<GuardedKey>> keys;
    // Where the activation went back to last, for a box opened before it
    // has arrived.
    QPointer<QWidget> returnedTo;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride && !event->isAccepted() &&
            watched->isWidgetType())
            overrideRefused(static_cast<QKeyEvent *>(event),
                            static_cast<QWidget *>(watched)->window());
        if (event->type() == QEvent::Hide && watched->isWidgetType())
            windowHidden(static_cast<QWidget *>(watched));
        return QObject::eventFilter(watched, event);
    }

private:
    // Qt has already let go of the active window here, while the window
    // system still counts the closing one as focused.
    void windowHidden(QWidget *window)
    {
        if (!TakesActivation(window) || !window->windowHandle() ||
            QGuiApplication::focusWindow() != window->windowHandle())
            return;
        // A window of its own, as the main window, has none below it.
        const QPointer<QWidget> below =
            window->parentWidget() ? window->parentWidget()->window() : nullptr;
        if (!below)
            return;
        returnedTo = below;
        // After the window's own close has ended: a box opened at once
        // after it, or the window system, may take the activation first.
        QMetaObject::invokeMethod(
            this,
            [below] {
                if (QApplication::activeWindow() != nullptr)
                    return;
                QWidget *target = QApplication::activeModalWidget();
                if (!target && below && below->isVisible())
                    target = below;
                if (target)
                    target->activateWindow();
            },
            Qt::QueuedConnection);
    }

    // Only the keys of the window typed into: another window's refused key
    // must leave this window's own mnemonic of the same letter alone.
    void overrideRefused(QKeyEvent *event, const QWidget *window)
    {
        // Qt matches the keypad's keys also without their modifier.
        const QKeySequence pressed(
            QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key())));
        bool matched = false;
        std::erase_if(keys, [](const QPointer<GuardedKey> &key) { return key.isNull(); });
        for (const QPointer<GuardedKey> &key : keys) {
            if (!key->isEnabled() || key->key() != pressed || !key->servesWindow(window))
                continue;
            auto *owner = qobject_cast<QWidget *>(key->parent());
            if (!owner || !owner->isVisible())
                continue;
            if (key->mayAct())
                return;
            matched = true;
        }
        if (matched)
            event->accept();
    }
};

KeyGuard *Guard()
{
    static QPointer<KeyGuard> guard;
    if (!guard && QCoreApplication::instance()) {
        guard = new KeyGuard;
        guard->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(guard);
    }
    return guard;
}

} // namespace

bool ModalWindowOpen()
{
    return QApplication::activeModalWidget() != nullptr;
}

QWidget *DialogParent()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    const KeyGuard *guard = Guard();
    if (guard && guard->returnedTo && guard->returnedTo->isVisible())
        return guard->returnedTo;
    return MainWindow();
}

void ReturnActivationOnClose()
{
    Guard();
}

bool WindowMayAct(const QWidget *widget, const QWidget *alsoFrom)
{
    if (!widget || QApplication::activePopupWidget() != nullptr)
        return false;
    const QWidget *window = widget->window();
    const QWidget *modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != window)
        return false;
    const QWidget *active = QApplication::activeWindow();
    return active == window || (alsoFrom != nullptr && active == alsoFrom->window());
}

QShortcut *AddWindowKey(QWidget *owner, const QKeySequence &key, std::function<void()> action,
                        const QWidget *alsoFrom)
{
    auto *shortcut = new GuardedKey(key, owner, alsoFrom);
    QObject::connect(shortcut, &QShortcut::activated, owner,
                     [shortcut, action = std::move(action)] {
                         if (shortcut->mayAct())
                             action();
                     });
    if (KeyGuard *guard = Guard())
        guard->keys.emplace_back(shortcut);
    return shortcut;
}

void SetWindowKey(QAbstractButton *button, const QKeySequence &key)
{
    if (!button || key.isEmpty())
        return;
    // Owned by the button, so the key follows it into whatever window it is
    // placed in, and Qt ignores the key while the button is hidden or
    // disabled or its MDI child window is not the active one.
    AddWindowKey(button, key, [button] {
        if (button->isEnabled() && button->isVisible())
            button->click();
    });
}

void MakeCommandButton(QAbstractButton *button)
{
    if (!button)
        return;
    button->setFocusPolicy(Qt::NoFocus);
    if (auto *push = qobject_cast<QPushButton *>(button)) {
        push->setAutoDefault(false);
        push->setDefault(false);
    }
}

QPushButton *AddCommandButton(QWidget *parent, const QString &text, const char *objectName,
                              const QString &toolTip)
{
    auto *button = new CommandButton(text, parent);
    button->setObjectName(QLatin1String(objectName));
    button->setToolTip(toolTip);
    MakeCommandButton(button);
    return button;
}

} // namespace corvane
