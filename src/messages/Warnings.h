// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Document.h"
#include "store/Work.h"
#include "widgets/MessageBox.h"

#include <cstdint>
#include <string>

namespace corvane {

enum WarningCode : int {
    WarnInvalidFile = 1,
    WarnRebuildKeys = 2,
    WarnKeyRebuildFailed = 3,
    WarnCreateFailed = 4,
    WarnOpenCreatedFailed = 5,
    WarnInsertFailed = 14,
    WarnUpdateFailed = 15,
    WarnRetryUpdate = 16,
    WarnDeleteFailed = 17,
    WarnRetryDelete = 18,
    WarnFileAccess = 30,
};

// Shows the warning for the saved error Document::rollBack gave (else the
// store's current one). Codes 1, 3, 4 and 5 always end the program, and
// show its halt box after theirs; the caller ends it (WarningEndsProgram
// says when) and must stop after them whatever they return. Code 2 returns
// MsgNo exactly when it ends the program, MsgYes otherwise (Escape
// included). Code 30's halt box is the caller's (ShowFileAccessHalt). A
// code without a message shows nothing and returns MsgCancel.
MsgButton ShowWarning(Document &doc, int code, const std::string &subject,
                      const StoreError &saved = {});

// The error text E of the warnings.
std::string WarningErrorText(const Document &doc, const StoreError &saved = {});

// Whether the warning's box, answered so, ends the program.
bool WarningEndsProgram(int code, MsgButton answer);
// The halt box of code 30, after its caller's last try.
void ShowFileAccessHalt();

// The warnings of a record's write through the document that did not end
// Done: code is WarnInsertFailed, WarnUpdateFailed or WarnDeleteFailed.
void ShowRecordWriteWarning(Document &doc, int code, RecordWrite outcome);

// Before the working file is replaced: when a run that ended without
// closing (a crash, kill -9, a power cut) left a store with records that no
// running Corvane holds, asks whether to take it over. True for Yes; only
// an explicit answer decides.
bool AskToRecoverWorkFile(const Work &work);
bool AskToRecoverWorkFile(const Work &work, const LeftStore &left);

// After a damaged working file was kept aside as keptName: says where it
// is, and when records could still be read from it, asks whether to take
// them. True for Yes.
bool OfferDamagedWorkFile(const Work &work, const std::string &keptName, std::int64_t records);
// A damaged working file that could not be kept aside: why, and that it stays.
void ReportDamagedWorkFileStays(const Work &work);

// After a close whose remove() of the working file failed: where the file
// stays and why, unless it was already gone or is another program's.
void ReportWorkFileLeft(const Work &work);

} // namespace corvane
