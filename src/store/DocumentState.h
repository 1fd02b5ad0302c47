#pragma once

#include "format/PdbFormat.h"
#include "store/Work.h"

#include <cstdint>
#include <string>

namespace corvane {

// The open document and its working store. One instance lives for the whole
// run; windows are given a reference to it.
struct DocumentState {
    DbHeader dbHeader;
    AppInfoBlock appInfoBlock;
    std::string pdbFileName; // up to 254 bytes
    std::uint32_t pdbFileSize = 0;
    bool pdbFileOpen = false;
    bool modified = false;
    std::int32_t workOpenCount = 0; // holders of the open store; the last closes it
    std::string workFileName = "arbeit.tps";

    Work work;
};

} // namespace corvane
