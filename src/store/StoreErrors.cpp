// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/StoreErrors.h"

#include "platform/AnsiCodec.h"

#include <QString>

#include <sqlite3.h>

#include <cerrno>
#include <system_error>

#include <sys/statvfs.h>

namespace corvane {

namespace {

// Turns failures of SQLite and of the system into the store's error numbers and texts. The fail
// functions replace the last error and return false, so that a caller can return their result
// directly. failSqlite() chooses the number from the result code; for file system trouble it first
// settles on an errno, looking at the mount where needed, and passes it to failOs().
bool OnReadOnlyMount(const std::string &fileName)
{
    const std::size_t slash = fileName.rfind('/');
    // "/data/arbeit.tps" gives "/data/", and a file in the root gives "/" because the slash is
    // kept; a bare name means the current folder.
    const std::string folder = slash == std::string::npos ? "." : fileName.substr(0, slash + 1);
    struct statvfs info {};
    return ::statvfs(folder.c_str(), &info) == 0 && (info.f_flag & ST_RDONLY) != 0;
}

} // namespace

const char *StoreErrorText(int number)
{
    // A number without a case of its own, kErrStore among them, gets the general text at the end.
    switch (number) {
    case kErrNone:
        return "";
    case kErrFileNotFound:
        return "File Not Found";
    case kErrLocked:
        return "File Is Already Locked";
    case kErrNoCurrentRecord:
        return "No Current Record";
    case kErrNoReadOrder:
        return "No Read Order Set";
    case kErrRecordNotFound:
        return "Record Not Found";
    case kErrDataDamaged:
        return "Data File Is Damaged";
    case kErrNotOpen:
        return "File Not Open";
    case kErrNoDocument:
        return "No Document Kept";
    case kErrInUse:
        return "The working file in this folder is in use by another running Corvane";
    case kErrNotFreed:
        return "Record Position Not Free";
    case kErrKeysDamaged:
        return "Key File Must Be Rebuilt";
    case kErrInvalidLayout:
        return "Invalid Record Declaration";
    case kErrAlreadyOpen:
        return "File Already Open";
    case kErrBatchActive:
        return "Batch Already Active";
    case kErrStillOpen:
        return "File Must Be Closed First";
    case kErrUnknownOption:
        return "Option Not Supported";
    case kErrChangedElsewhere:
        return "Record Changed By Another Station";
    case kErrFileSystem:
        return "File System Error";
    case kErrNoBatch:
        return "No Batch Active";
    case kErrEndOfFile:
        return "End Of File";
    default:
        return "Database Error";
    }
}

bool StoreErrors::fail(int number, const std::string &text)
{
    // Starting afresh clears the errno and its text left by an earlier failure.
    m_error = StoreError{};
    m_error.number = number;
    m_error.text = text.empty() ? StoreErrorText(number) : text;
    return false;
}

bool StoreErrors::failOs(int osNumber)
{
    // Called first, since fail() resets the whole error and would wipe the errno set below.
    fail(kErrFileSystem);
    m_error.osNumber = osNumber;
    // strerror speaks the locale's encoding; the warnings show 1252 bytes.
    m_error.osText = ToAnsiLossy(QString::fromLocal8Bit(std::generic_category().message(osNumber)));
    return false;
}

bool StoreErrors::failReadOnly()
{
    return failOs(OnReadOnlyMount(m_fileName) ? EROFS : EACCES);
}

bool StoreErrors::failSqlite(sqlite3 *db, int rc)
{
    // The extended code tells a moved file from other refusals.
    if (db != nullptr && sqlite3_extended_errcode(db) != rc &&
        (sqlite3_extended_errcode(db) & 0xff) == (rc & 0xff))
        rc = sqlite3_extended_errcode(db);
    // The low byte is the primary code: SQLITE_READONLY_DBMOVED is 1032, and 1032 & 0xff is 8,
    // SQLITE_READONLY. The extended code was taken over above only where its low byte agrees with
    // rc, so it can refine the failure but not change its kind.
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return fail(kErrLocked);
    case SQLITE_NOTADB:
        return fail(kErrInvalidLayout);
    case SQLITE_CORRUPT:
        return fail(kErrDataDamaged);
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_PERM: {
        // May be 0 when no system call failed. The checks below go by rank: a moved file first,
        // then a read-only mount, then the errno SQLite gives.
        int osNumber = db != nullptr ? sqlite3_system_errno(db) : 0;
        // SQLite's refusals to write carry no system error of their own:
        // name the cause that the file and its folder show.
        if (rc == SQLITE_READONLY_DBMOVED)
            osNumber = ENOENT;
        else if (OnReadOnlyMount(m_fileName))
            osNumber = EROFS;
        else if (osNumber == 0 && (rc & 0xff) == SQLITE_READONLY)
            osNumber = EACCES;
        // Still no cause known: a full disk or a general I/O error, so that failOs() is not given
        // 0 here.
        if (osNumber == 0)
            osNumber = (rc & 0xff) == SQLITE_FULL ? ENOSPC : EIO;
        return failOs(osNumber);
    }
    default: {
        std::string text = StoreErrorText(kErrStore);
        // Without a connection only the general text for the code can be had.
        const char *detail = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        if (detail != nullptr && *detail != '\0')
            text += ": " + ToAnsiLossy(QString::fromUtf8(detail));
        return fail(kErrStore, text);
    }
    }
}

} // namespace corvane
