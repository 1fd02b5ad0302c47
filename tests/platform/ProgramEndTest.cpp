#include "platform/ProgramEnd.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

class ProgramEndDeathTest : public ::testing::Test {
protected:
    // The test process runs Qt's threads; a fresh process per death test is safe with them.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ProgramEndDeathTest, EndsTheProcessWithTheStatus)
{
    EXPECT_EXIT(EndProgram(0), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(EndProgram(3), ::testing::ExitedWithCode(3), "");
}

TEST_F(ProgramEndDeathTest, EndsTheProcessAgainOnceATestHandlerIsGone)
{
    EXPECT_EXIT(
        {
            {
                test::ProgramEndRecorder recorder;
            }
            EndProgram(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace corvane
