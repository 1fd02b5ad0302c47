/*
 * Checks AskFont both with an installed answerer, which replaces the dialog, and with the real
 * QFontDialog. The real dialog blocks its caller, so its answer has to be scheduled before AskFont
 * is called.
 */
#include "platform/FontDialogs.h"

#include <QApplication>
#include <QFontDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(FontDialogs, AnswererIsAskedInsteadOfTheDialog)
{
    QString askedTitle;
    QFont askedWith;
    // The earlier answerer is put back at the end. The lambda refers to locals of this test, and
    // an answerer left installed would also keep the next test from the real dialog.
    const FontDialogAnswerer previous =
        SetFontDialogAnswerer([&](const QString &title, QFont *font) {
            askedTitle = title;
            askedWith = *font;
            font->setPointSize(14);
            return true;
        });
    QFont font(QStringLiteral("MS Sans Serif"), 9);
    EXPECT_TRUE(AskFont(QStringLiteral("Select list font"), &font));
    EXPECT_EQ(askedTitle, "Select list font");
    EXPECT_EQ(askedWith.pointSize(), 9);
    EXPECT_EQ(font.pointSize(), 14);

    SetFontDialogAnswerer([](const QString &, QFont *) { return false; });
    EXPECT_FALSE(AskFont(QString(), &font));
    SetFontDialogAnswerer(previous);
}

// Answers the real dialog once it is up; the dialog is modal, so this runs
// from its event loop.
void AnswerFontDialog(bool accept, QString *title)
{
    // The timer fires once an event loop runs, which here is the dialog's own. The title pointer
    // is copied into the lambda, so its target must live until then.
    QTimer::singleShot(0, [=] {
        if (!QTest::qWaitFor(
                [] { return qobject_cast<QFontDialog *>(QApplication::activeModalWidget()); })) {
            ADD_FAILURE() << "no font dialog";
            return;
        }
        auto *dialog = qobject_cast<QFontDialog *>(QApplication::activeModalWidget());
        *title = dialog->windowTitle();
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
}

TEST(FontDialogs, RealDialogReturnsTheChoice)
{
    const QFont start(QStringLiteral("DejaVu Sans"), 11);
    QFont font = start;
    QString title;
    AnswerFontDialog(false, &title);
    EXPECT_FALSE(AskFont(QStringLiteral("List font"), &font));
    EXPECT_EQ(title, "List font");
    // Rejecting must leave the caller's font exactly as it was.
    EXPECT_EQ(font, start);

    // Accepting without a change returns the starting choice; family and size are compared, not
    // the whole QFont.
    AnswerFontDialog(true, &title);
    EXPECT_TRUE(AskFont(QStringLiteral("List font"), &font));
    EXPECT_EQ(font.family(), start.family());
    EXPECT_EQ(font.pointSize(), 11);
}

} // namespace
} // namespace corvane
