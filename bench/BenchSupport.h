// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstddef>
#include <random>
#include <string>

class QTemporaryDir;

namespace corvane {

class Document;

// Small letters only, 0 to maxLength of them.
std::string BenchText(std::mt19937 &rng, std::size_t maxLength);

// A new, empty working store in dir; aborts when it cannot be made.
void OpenBenchStore(Document &doc, const QTemporaryDir &dir,
                    const QString &fileName = QStringLiteral("arbeit.tps"));

// One folder for the whole run, removed at exit.
QTemporaryDir &BenchDir();

} // namespace corvane
