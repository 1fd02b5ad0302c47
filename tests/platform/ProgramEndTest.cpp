// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProgramEnd.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// An end asked for under a nested loop (a modal window's) returns that loop,
// does not let a loop started afterwards wait, and hands the first status
// to the application's loop, which the entry routine returns.
TEST(ProgramEnd, EveryLoopReturnsAndTheApplicationLoopGivesTheFirstStatus)
{
    test::ProgramEndRecorder ends;
    bool nestedReturned = false;
    int later = 0;
    QTimer::singleShot(0, QCoreApplication::instance(), [&] {
        QEventLoop nested;
        QTimer::singleShot(0, &nested, [] {
            EndProgram(3);
            EndProgram(5);
        });
        nested.exec();
        nestedReturned = true;
        EXPECT_TRUE(ProgramEnding());
        QEventLoop afterwards;
        // Only so that a loop that waits after all ends the test.
        QTimer::singleShot(5000, &afterwards, [&afterwards] { afterwards.exit(1); });
        later = afterwards.exec();
    });

    EXPECT_EQ(QCoreApplication::exec(), 3);

    EXPECT_TRUE(nestedReturned);
    EXPECT_EQ(later, -1);
    EXPECT_EQ(ProgramEndStatus(), 3);
    EXPECT_EQ(ends.statuses(), std::vector<int>{3});
}

// Once forgotten, loops wait again and nothing is reported as ending.
TEST(ProgramEnd, ARecorderForgetsTheEndForTheNextRun)
{
    {
        test::ProgramEndRecorder ends;
        EndProgram(0);
        EXPECT_TRUE(ends.ended());
    }
    EXPECT_FALSE(ProgramEnding());
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&loop] { loop.exit(7); });
    EXPECT_EQ(loop.exec(), 7);
}

} // namespace
} // namespace corvane
