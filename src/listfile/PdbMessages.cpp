// SPDX-License-Identifier: GPL-3.0-or-later
#include "listfile/PdbMessages.h"

#include "platform/AnsiCodec.h"
#include "store/Work.h"

#include <QFile>

namespace corvane {

namespace {

// Turns the message codes of the import and the export into the text of a box, without keeping any
// state. ImportMessageText() and ExportMessageText() each choose fixed wording by code and join
// it, one line per part, with the file name, the error number or the store's error where the
// message calls for them. File names are decoded by QFile as the system's file name bytes, whereas
// the texts of store errors go through FromAnsi(). A Store message needs the caller to pass the
// store's error, or its second line ends after "Error: ".
QString FileName(const std::string &bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// Drops spaces at the front only; tabs, inner and trailing spaces stay. A name made up of spaces
// gives an empty line in the message. Only the Open and Empty messages use it, the others show the
// name unchanged.
QString WithoutLeadingBlanks(const std::string &bytes)
{
    const std::size_t first = bytes.find_first_not_of(' ');
    return FileName(first == std::string::npos ? std::string() : bytes.substr(first));
}

QString ErrorCode(int number)
{
    return QStringLiteral("Error code ") + QString::number(number);
}
// Differs from ErrorCode() in spelling alone. The export's messages on the parts of a record
// (Offsets, First, Second, Notes) use this one, so the two cannot be merged without changing what
// the user reads.
QString Errorcode(int number)
{
    return QStringLiteral("Errorcode ") + QString::number(number);
}

} // namespace

// For a file-system error the store's own number says only that much, so the system's text and
// number are shown instead: osText "No space left on device" with osNumber 28 gives "No space left
// on device (28)".
QString StoreErrorDescription(const StoreError &error)
{
    if (error.number == kErrFileSystem)
        return FromAnsi(error.osText) + QStringLiteral(" (") + QString::number(error.osNumber) +
               QLatin1Char(')');
    return FromAnsi(error.text) + QStringLiteral(" (") + QString::number(error.number) +
           QLatin1Char(')');
}

namespace {

// Accepts null because the store argument of both message functions defaults to it.
QString StoreText(const StoreError *store)
{
    return store ? StoreErrorDescription(*store) : QString();
}

// Puts a line break between the parts and none after the last; an empty part still takes up a
// line.
QString Lines(std::initializer_list<QString> lines)
{
    QStringList list(lines);
    return list.join(QLatin1Char('\n'));
}

} // namespace

QString ImportMessageText(ImportMessage message, const std::string &fileName, int errorNumber,
                          const StoreError *store)
{
    const int n = errorNumber;
    switch (message) {
    case ImportMessage::Open:
        return Lines({QStringLiteral("Could not open database file."),
                      WithoutLeadingBlanks(fileName), ErrorCode(n)});
    // The size or content of the file is at fault here, not a system call, so no error number is
    // shown; the same holds for Empty, Type and Creator.
    case ImportMessage::TooLarge:
        return Lines(
            {QStringLiteral("This file is too large to be a List database:"), FileName(fileName)});
    case ImportMessage::Empty:
        return Lines(
            {QStringLiteral("File does not contain data."), WithoutLeadingBlanks(fileName)});
    case ImportMessage::Short:
        return Lines({QStringLiteral("This database is not valid."), ErrorCode(n)});
    case ImportMessage::Header:
        return Lines({QStringLiteral("Could not read database header."), ErrorCode(n)});
    case ImportMessage::Type:
        return Lines({QStringLiteral("This is not a data file:"), FileName(fileName)});
    case ImportMessage::Creator:
        return Lines({QStringLiteral("This is not a List database:"), FileName(fileName)});
    // The (1) here and the (2) of InfoSize are the only things that tell these two texts from
    // Short.
    case ImportMessage::ListSize:
        return Lines({QStringLiteral("This database is not valid(1)."), ErrorCode(n)});
    case ImportMessage::Entry:
        return Lines({QStringLiteral("Could not read record offset."), ErrorCode(n)});
    case ImportMessage::InfoSize:
        return Lines({QStringLiteral("This database is not valid(2)."), ErrorCode(n)});
    case ImportMessage::InfoSeek:
        return Lines({QStringLiteral("Could not set file pointer to beginning of AppInfo section."),
                      ErrorCode(n)});
    case ImportMessage::InfoRead:
        return Lines({QStringLiteral("Could not read AppInfo section."), ErrorCode(n)});
    case ImportMessage::RecordSeek:
        return Lines({QStringLiteral("Could not set file pointer."), ErrorCode(n)});
    case ImportMessage::RecordRead:
        return Lines({QStringLiteral("Could not read record."), ErrorCode(n)});
    case ImportMessage::Close:
        return Lines({QStringLiteral("Could not close file."), ErrorCode(n)});
    // Shows the store's error and ignores errorNumber, which belongs to the List file.
    case ImportMessage::Store:
        return Lines({QStringLiteral("Could not store the records in the working file."),
                      QStringLiteral("Error: ") + StoreText(store)});
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new message lacks a case.
    return QString();
}

QString ExportMessageText(ExportMessage message, const std::string &fileName, int errorNumber,
                          const StoreError *store)
{
    const int n = errorNumber;
    switch (message) {
    // This message and the next concern the records in the document, so they name neither a file
    // nor an error.
    case ExportMessage::Empty:
        return QStringLiteral("Your file should contain at least one record.");
    case ExportMessage::TooManyRecords:
        return QStringLiteral("This database holds more than 32767 records and cannot be saved "
                              "as a pdb file.");
    case ExportMessage::Open:
        return Lines({QStringLiteral("Could not open database file."),
                      WithoutLeadingBlanks(fileName), ErrorCode(n)});
    case ExportMessage::NotAFile:
        return Lines({QStringLiteral("This is not a file that a database can be saved in:"),
                      FileName(fileName)});
    // Three lines: the reason, the file and the way out. SaveElsewhereQuestion() follows on from
    // the last one.
    case ExportMessage::FolderNotWritable:
        return Lines({QStringLiteral("The folder of this file cannot be written, so the file "
                                     "cannot be replaced safely:"),
                      FileName(fileName),
                      QStringLiteral("Save the database in another folder with Save as.")});
    case ExportMessage::Header:
        return Lines({QStringLiteral("Could not write database header."), ErrorCode(n)});
    case ExportMessage::Entry:
        return Lines({QStringLiteral("Could not write record offset."), ErrorCode(n)});
    case ExportMessage::Gap:
        return Lines({QStringLiteral("Could not write two-byte-buffer."), ErrorCode(n)});
    case ExportMessage::Info:
        return Lines({QStringLiteral("Could not write AppInfo section."), ErrorCode(n)});
    case ExportMessage::InfoRest:
        return Lines({QStringLiteral("Could not write rest of AppInfo section."), ErrorCode(n)});
    case ExportMessage::Offsets:
        return Lines({QStringLiteral("Could not write fieldoffsets."), Errorcode(n)});
    case ExportMessage::First:
        return Lines({QStringLiteral("Could not write first field."), Errorcode(n)});
    case ExportMessage::Second:
        return Lines({QStringLiteral("Could not write second field."), Errorcode(n)});
    case ExportMessage::Notes:
        return Lines({QStringLiteral("Could not write notes field."), Errorcode(n)});
    case ExportMessage::Close:
        return Lines({QStringLiteral("Could not close file."), ErrorCode(n)});
    case ExportMessage::Store:
        return Lines({QStringLiteral("Could not read the records from the working file."),
                      QStringLiteral("Error: ") + StoreText(store)});
    }
    return QString();
}

// Names no file, as the FolderNotWritable text shown before it already does.
QString SaveElsewhereQuestion()
{
    return QStringLiteral("Do you want to save it in another folder now?");
}

} // namespace corvane
