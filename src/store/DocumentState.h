#pragma once

#include "format/PdbFormat.h"
#include "store/Work.h"

#include <cstdint>
#include <functional>
#include <string>

namespace corvane {

// Request and response codes between the browser and its dialogs.
enum RequestCodes : int { kRequestInsert = 1, kRequestChange = 2, kRequestDelete = 3 };
enum ResponseCodes : int { kResponseCompleted = 1, kResponseCancelled = 2 };

// The open document and the program-wide values the windows share. One
// instance lives for the whole run; windows are given a reference to it.
struct DocumentState {
    DbHeader dbHeader;
    AppInfoBlock appInfoBlock;
    std::string pdbFileName; // up to 254 bytes
    // A file given from outside (the command line, a drop) that the next
    // Open takes instead of asking for one.
    std::string fileToOpen;
    // A new database's contents from elsewhere (an imported CSV file): the
    // next New takes them from this instead of asking for a name.
    std::function<bool(DocumentState &)> fillNewDatabase;
    std::uint32_t pdbFileSize = 0;
    bool pdbFileOpen = false;
    bool modified = false;
    bool newDatabaseFlag = false;
    std::uintptr_t frameThread = 0;
    std::uintptr_t browserThread = 0; // non-zero while a browser exists
    std::int32_t workOpenCount = 0;
    std::string workFileName = "arbeit.tps";
    std::uint8_t newRecordCategory = 0;
    std::int32_t requestCode = 0;
    std::int32_t responseCode = 0;

    std::string installToolPath; // up to 255 bytes

    std::string listFontFace = "MS Sans Serif"; // up to 20 characters
    std::int32_t listFontSize = 9;
    std::int32_t listFontStyle = 400;

    Work work;
};

} // namespace corvane
