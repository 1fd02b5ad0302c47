// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchSupport.h"

#include "store/Document.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>

namespace corvane {

std::string BenchText(std::mt19937 &rng, std::size_t maxLength)
{
    // Both bounds are inclusive, so a maxLength of 0 gives an empty text.
    std::uniform_int_distribution<std::size_t> length(0, maxLength);
    // Drawn as int because the standard does not allow char as the distribution's type.
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string text(length(rng), ' ');
    for (char &c : text)
        c = static_cast<char>(letter(rng));
    return text;
}

void OpenBenchStore(Document &doc, const QTemporaryDir &dir, const QString &fileName)
{
    doc.setWorkFileName(QDir(dir.path()).filePath(fileName).toStdString());
    doc.work().setFileName(doc.workFileName());
    if (!doc.work().create() || !doc.work().open())
        std::abort();
}

QTemporaryDir &BenchDir()
{
    // Made at the first call and destroyed after every static completed later, such as stores
    // whose files lie in it.
    static QTemporaryDir dir;
    return dir;
}

} // namespace corvane
