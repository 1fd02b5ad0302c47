#include "widgets/WindowKeys.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QShortcut>

namespace corvane {

void SetWindowKey(QAbstractButton *button, const QKeySequence &key)
{
    if (!button || key.isEmpty())
        return;
    // Owned by the button, so the key follows it into whatever window it is
    // placed in, and Qt ignores the key while the button is hidden or
    // disabled or its MDI child window is not the active one.
    auto *shortcut = new QShortcut(key, button);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, button, [button] {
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
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(objectName));
    button->setToolTip(toolTip);
    MakeCommandButton(button);
    return button;
}

} // namespace corvane
