// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace corvane {

// The mark of a working file that a running store holds: a lock of the open
// file description on one byte that SQLite never locks. flock() would not
// do: a network share emulates it with a record lock over the whole file,
// which meets SQLite's own record locks and is dropped by their unlock. A
// record lock of the process would not do either: any close of the file
// drops it. This lock stays with its descriptor and meets only another mark.

// 0 when taken on fd (a write lock needs fd open for writing);
// EWOULDBLOCK when another descriptor holds a lock that conflicts; or the
// errno of the failure.
int TakeStoreLock(int fd, bool exclusive);

// Whether a running store holds a file of that name.
bool StoreHeldElsewhere(const std::string &fileName);

} // namespace corvane
