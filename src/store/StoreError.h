// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace corvane {

// Store error numbers the application tests.
enum StoreErrorNumber : int {
    kErrNone = 0,
    kErrFileNotFound = 2,
    kErrLocked = 32,
    kErrKeysDamaged = 46,
    kErrInvalidLayout = 47,
    kErrAlreadyOpen = 52,
    kErrChangedElsewhere = 89,
    kErrFileSystem = 90,
    // Numbers of our own for the remaining failures.
    kErrNoCurrentRecord = 33,
    kErrNoReadOrder = 34,    // read next before choosing an order
    kErrRecordNotFound = 35, // no record at that position or key position
    kErrDataDamaged = 36,    // the database reports damaged pages
    kErrNotOpen = 37,
    kErrNoDocument = 38,    // readDocument on a store that was given none
    kErrInUse = 39,         // another running Corvane holds the working file
    kErrNotFreed = 40,      // restore at a position that no delete freed
    kErrBatchActive = 56,   // begin batch inside a batch
    kErrStillOpen = 63,     // create or remove while the store is open
    kErrUnknownOption = 80, // send option with an option we do not know
    kErrNoBatch = 91,       // end batch without a batch
    kErrEndOfFile = 101,    // read next past the last record
    kErrStore = 120,        // any other failure of the underlying database
};

struct StoreError {
    int number = 0;
    std::string text;
    int osNumber = 0;   // errno, for kErrFileSystem
    std::string osText; // strerror of osNumber

    bool operator==(const StoreError &) const = default;
};

// The text the store reports with one of its error numbers.
const char *StoreErrorText(int number);

} // namespace corvane
