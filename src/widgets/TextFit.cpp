// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/TextFit.h"

#include "widgets/DialogUnits.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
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

// What the style keeps around the text of an entry box or a drop-down,
// top and bottom together; the text is drawn, and cut, inside the rest.
int EntryChrome(const QWidget *control)
{
    constexpr int kHigh = 1000;
    if (const auto *edit = qobject_cast<const QLineEdit *>(control)) {
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.rect = QRect(0, 0, 200, kHigh);
        option.lineWidth =
            edit->hasFrame()
                ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                : 0;
        const QRect contents =
            edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        const QMargins margins = edit->textMargins();
        return kHigh - contents.height() + margins.top() + margins.bottom();
    }
    const auto *box = qobject_cast<const QComboBox *>(control);
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.rect = QRect(0, 0, 200, kHigh);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, box);
    return kHigh - field.height();
}

} // namespace

int TextHeightNeeded(const QWidget *control)
{
    if (!qobject_cast<const QLineEdit *>(control) && !qobject_cast<const QComboBox *>(control))
        return 0;
    // The design's heights are made for the window's own font; a box in
    // another one, the list font, may need more.
    const QWidget *parent = control->parentWidget();
    if (!parent || control->font() == parent->font())
        return 0;
    return QFontMetrics(control->font()).height() + EntryChrome(control);
}

int FittedHeight(const DialogUnits &du, const QWidget *control, int designed)
{
    const int needed = TextHeightNeeded(control);
    const int units = (needed * 8 + du.baseY() - 1) / du.baseY();
    return std::max(designed, units);
}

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
