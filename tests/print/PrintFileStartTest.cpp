// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PrintFileStart.h"

#include "platform/LastFolder.h"
#include "support/TestSupport.h"

#include <QDir>

namespace corvane::test {
namespace {

using PrintFileStartTest = TempDirTest;

// The document's name makes a file in the last folder, whatever it holds.
TEST_F(PrintFileStartTest, TheNameMakesAFileInTheLastFolder)
{
    EXPECT_EQ(PrintFileStart(QStringLiteral("Books")), QString()) << "no folder known yet";
    ASSERT_TRUE(QDir(dir()).mkdir(QStringLiteral("last")));
    KeepFolderOf(path("last/some.pdb"));
    struct Case {
        const char *name;
        const char *file;
    };
    const Case cases[] = {
        {"Books", "Books.pdf"},   {"Books 2/3", "Books 2-3.pdf"},
        {" Books ", "Books.pdf"}, {"", "print.pdf"},
        {"..", "...pdf"},         {"a.pdb", "a.pdb.pdf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PrintFileStart(QString::fromUtf8(c.name)),
                  path(QStringLiteral("last/") + QString::fromUtf8(c.file)));
    }
    // A folder gone since is not offered.
    ASSERT_TRUE(QDir(dir()).rmdir(QStringLiteral("last")));
    EXPECT_EQ(PrintFileStart(QStringLiteral("Books")), QString());
}

} // namespace
} // namespace corvane::test
