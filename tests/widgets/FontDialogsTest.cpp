// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FontDialogs.h"

#include <QApplication>
#include <QFontDialog>
#include <QTest>
#include <QTimer>

#include "support/ModalWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(FontDialogs, AnswererIsAskedInsteadOfTheDialog)
{
    QString askedTitle;
    QFont askedWith;
    QFont font(QStringLiteral("MS Sans Serif"), 9);
    {
        // The block ends this answerer's life before the refusing one further down is set.
        const test::Answering<FontDialogAnswerer> answering(
            SetFontDialogAnswerer, [&](const QString &title, QFont *asked) {
                askedTitle = title;
                // Copied before the size is changed, so that the 9 points passed in can still be
                // checked afterwards.
                askedWith = *asked;
                // The choice goes back through the pointer; the return value only says whether one
                // was made.
                asked->setPointSize(14);
                return true;
            });
        EXPECT_TRUE(AskFont(QStringLiteral("Select list font"), &font));
    }
    EXPECT_EQ(askedTitle, "Select list font");
    EXPECT_EQ(askedWith.pointSize(), 9);
    EXPECT_EQ(font.pointSize(), 14);

    const test::Answering<FontDialogAnswerer> refusing(
        SetFontDialogAnswerer, [](const QString &, QFont *) { return false; });
    EXPECT_FALSE(AskFont(QString(), &font));
}

TEST(FontDialogs, RealDialogReturnsTheChoice)
{
    const QFont start(QStringLiteral("DejaVu Sans"), 11);
    QFont font = start;
    QString title;
    {
        // AskFont does not return until the dialog is closed, so the driver that closes it has to
        // be there before the call.
        test::ModalDriver driver(test::As<QFontDialog>([&](QFontDialog &dialog) {
            title = dialog.windowTitle();
            dialog.reject();
        }));
        EXPECT_FALSE(AskFont(QStringLiteral("List font"), &font));
    }
    EXPECT_EQ(title, "List font");
    // Cancelling must leave the caller's font as it was.
    EXPECT_EQ(font, start);

    {
        test::ModalDriver driver(
            test::As<QFontDialog>([](QFontDialog &dialog) { dialog.accept(); }));
        // Nothing is picked before accepting, so the dialog hands back the font it opened with.
        // That shows the caller's font was passed in as the starting choice.
        EXPECT_TRUE(AskFont(QStringLiteral("List font"), &font));
    }
    EXPECT_EQ(font.family(), start.family());
    EXPECT_EQ(font.pointSize(), 11);
}

} // namespace
} // namespace corvane
