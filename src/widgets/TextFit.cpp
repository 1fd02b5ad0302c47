// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/TextFit.h"

#include "widgets/DialogUnits.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>

#include <algorithm>

namespace corvane {

namespace {

// The style draws a push button's text inside its contents rectangle; what
// lies around that is the same for any width.
int PushButtonChrome(const QPushButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (button->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    if (button->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    constexpr int kWide = 1000;
    option.rect = QRect(0, 0, kWide, std::max(button->height(), 1));
    const QRect contents =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    return kWide - contents.width();
}

} // namespace

int TextWidthNeeded(const QWidget *control)
{
    if (const auto *label = qobject_cast<const QLabel *>(control)) {
        if (label->text().isEmpty() || label->wordWrap())
            return 0;
        return label->sizeHint().width();
    }
    if (const auto *button = qobject_cast<const QPushButton *>(control)) {
        if (button->text().isEmpty())
            return 0;
        const QFontMetrics metrics(button->font());
        // A pixel each side keeps the text off the bevel.
        return metrics.size(Qt::TextShowMnemonic, button->text()).width() +
               PushButtonChrome(button) + 2;
    }
    if (qobject_cast<const QToolButton *>(control) || qobject_cast<const QCheckBox *>(control) ||
        qobject_cast<const QRadioButton *>(control)) {
        const auto *button = static_cast<const QAbstractButton *>(control);
        return button->text().isEmpty() ? 0 : button->sizeHint().width();
    }
    return 0;
}

int FittedWidth(const DialogUnits &du, const QWidget *control, int designed)
{
    const int needed = TextWidthNeeded(control);
    // Rounded up: the units given back must hold every pixel.
    const int units = (needed * 4 + du.baseX() - 1) / du.baseX();
    return std::max(designed, units);
}

} // namespace corvane
