// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace corvane {

// A leftover (a temporary file, a private folder's lock file) is stale when
// no live process holds the lock its maker took on it for as long as it
// lived. The kernel lets go of that lock when the maker dies, also by
// SIGKILL, and the test works across PID namespaces, which a process id
// does not.

// Takes the lock of the maker that is still at work on the open file; false
// when another process holds it. May wait for a cleaner that is deciding.
bool HoldLock(int fd);

// The regular file at path, opened without following a link and without
// blocking, locked when nobody holds it: the descriptor, or -1 (in use,
// gone, or no regular file). The caller removes what it found stale, then
// closes the descriptor.
int LockIfStale(const std::string &path);

// Still the file at path (not removed or replaced since it was opened).
bool StillNamed(int fd, const std::string &path);

} // namespace corvane
