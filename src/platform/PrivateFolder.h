// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace corvane {

// A folder of the program's own (the command-line tool's working store)
// under a shared parent such as $TMPDIR, held for its whole life by a lock
// on a file in it. A run that was killed cannot remove its folder; the next
// one finds that nobody holds its lock any more and removes it.
class PrivateFolder {
public:
    PrivateFolder() = default;
    ~PrivateFolder(); // removes the folder and the files in it
    PrivateFolder(const PrivateFolder &) = delete;
    PrivateFolder &operator=(const PrivateFolder &) = delete;

    // parent/prefix followed by six random characters; false with error().
    bool make(const std::string &parent, const std::string &prefix);
    bool isMade() const { return m_lock >= 0; }
    const std::string &path() const { return m_path; }
    int error() const { return m_error; }

    // Removes the folders of that naming in parent, ours and no longer held.
    static void RemoveStale(const std::string &parent, const std::string &prefix);

private:
    std::string m_path;
    int m_lock = -1;
    int m_error = 0;
};

} // namespace corvane
