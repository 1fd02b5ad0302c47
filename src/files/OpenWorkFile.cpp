// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/OpenWorkFile.h"

#include "messages/Warnings.h"
#include "platform/ProgramEnd.h"
#include "store/Document.h"

namespace corvane {

namespace {

// Opens the document's working store and turns a failure into a retry, a repair, a warning or the
// program's end. OpenWorkFile tries a plain open, then chooses by the store's last error; a
// missing file leads on to CreateAndOpenWorkFile. Both give the store its file name before
// anything else.
const char kRecoverOption[] = "Recover=10";

// Open as OpenWorkFile's first step; a store that is already open counts as opened.
bool OpenShared(Work &work)
{
    return work.open() || work.lastError().number == kErrAlreadyOpen;
}

// The warning on the store's file, and the program's end where its answer means one.
MsgButton Warn(Document &doc, int code)
{
    const MsgButton answer = ShowWarning(doc, code, doc.workFileName());
    if (WarningEndsProgram(code, answer))
        EndProgram(0);
    return answer;
}

} // namespace

bool CreateAndOpenWorkFile(Document &doc)
{
    Work &work = doc.work();
    work.setFileName(doc.workFileName());
    if (!work.create()) {
        Warn(doc, WarnCreateFailed);
        return false;
    }
    if (!OpenShared(work)) {
        Warn(doc, WarnOpenCreatedFailed);
        return false;
    }
    return true;
}

bool OpenWorkFile(Document &doc)
{
    Work &work = doc.work();
    work.setFileName(doc.workFileName());
    bool opened = work.open();
    // Only a locked store gets a second try, and the option has to be sent before that open.
    if (!opened && work.lastError().number == kErrLocked) {
        work.sendOption(kRecoverOption);
        opened = work.open();
    }
    if (opened || work.lastError().number == kErrAlreadyOpen)
        return true;

    // The error is read afresh: after a second try it is that one's error that decides.
    switch (work.lastError().number) {
    case kErrFileNotFound:
        return CreateAndOpenWorkFile(doc);
    case kErrInvalidLayout:
        Warn(doc, WarnInvalidFile);
        return false;
    case kErrKeysDamaged:
        if (Warn(doc, WarnRebuildKeys) != MsgYes)
            return false;
        if (!work.rebuildKeys()) {
            Warn(doc, WarnKeyRebuildFailed);
            return false;
        }
        if (OpenShared(work))
            return true;
        // Keys that were rebuilt but a store that still won't open end like an unknown error,
        // below.
        break;
    default:
        break;
    }

    ShowWarning(doc, WarnFileAccess, doc.workFileName());
    ShowFileAccessHalt();
    EndProgram(0);
    return false;
}

} // namespace corvane
