// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "format/PdbFormat.h"
#include "store/EditMarks.h"
#include "store/Work.h"

#include <QObject>

#include <cstdint>
#include <string>

namespace corvane {

// The open document and its working store. One instance lives for the whole
// run; windows are given a reference to it and follow its signals.
class Document : public QObject {
    Q_OBJECT

public:
    explicit Document(QObject *parent = nullptr);
    ~Document() override;

    DbHeader dbHeader;
    AppInfoBlock appInfoBlock;
    std::string pdbFileName; // up to 254 bytes
    std::uint32_t pdbFileSize = 0;
    bool pdbFileOpen = false;
    bool modified = false;
    EditMarks marks;
    std::int32_t workOpenCount = 0; // holders of the open store; the last closes it
    std::string workFileName = "arbeit.tps";

    Work work;

    // A save: Modified clears, and the undo history's step of now becomes
    // the saved state.
    void markSaved();
    // A change that no step of the undo history takes back: the saved state
    // can no longer be reached by undoing.
    void markLastingChange();
};

} // namespace corvane
