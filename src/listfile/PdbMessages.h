// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <string>

namespace corvane {

struct StoreError;

// The messages of the import and the export; the windows show each in a box
// with an OK button, an empty title and no icon.
enum class ImportMessage {
    Open,
    TooLarge, // larger than any List database can be
    Empty,
    Short,
    Header,
    Type,
    Creator,
    ListSize,
    Entry,
    InfoSize,
    InfoSeek,
    InfoRead,
    RecordSeek,
    RecordRead,
    Close,
    Store, // the working store failed
};

enum class ExportMessage {
    Empty,
    TooManyRecords,
    Open,
    NotAFile,          // the target is a pipe, a device or the like
    FolderNotWritable, // the file's folder takes no new file to replace it with
    Header,
    Entry,
    Gap,
    Info,
    InfoRest,
    Offsets,
    First,
    Second,
    Notes,
    Close,
    Store, // the working store failed
};

// The store's error as the messages name it: its text, or the system's for
// a file-system error, and the number in parentheses.
QString StoreErrorDescription(const StoreError &error);

// fileName is the document's file name bytes; errorNumber the last error
// number; store the store's error for the Store messages.
QString ImportMessageText(ImportMessage message, const std::string &fileName, int errorNumber,
                          const StoreError *store = nullptr);
QString ExportMessageText(ExportMessage message, const std::string &fileName, int errorNumber,
                          const StoreError *store = nullptr);
// What the window asks after FolderNotWritable, for a Yes to Save as.
QString SaveElsewhereQuestion();

} // namespace corvane
