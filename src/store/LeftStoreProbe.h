// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace corvane {

struct LeftStore;

// What a working file left behind by an earlier run holds, found without
// changing it: a file that needs its journal played back or its keys rebuilt
// is examined through a copy, opened as the next open would open the file.
class LeftStoreProbe {
public:
    explicit LeftStoreProbe(const std::string &fileName) : m_fileName(fileName) {}

    LeftStore probe() const;

private:
    enum class Examined { Store, NotOurs, Busy, NeedsCopy };

    Examined examineReadOnly(std::int64_t *records) const;
    LeftStore examineCopy() const;

    const std::string &m_fileName;
};

} // namespace corvane
