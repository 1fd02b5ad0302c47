// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProgramEnd.h"

#include <QCoreApplication>

namespace corvane {

namespace {

struct EndState {
    bool ending = false;
    int status = 0;
};

EndState &State()
{
    static EndState state;
    return state;
}

} // namespace

void EndProgram(int status)
{
    if (State().ending)
        return;
    State() = {true, status};
    // exit() rather than quit(): quit() would first close the windows, and
    // their close steps (the save question) are not a halt's.
    QCoreApplication::exit(status);
}

bool ProgramEnding()
{
    return State().ending;
}

int ProgramEndStatus()
{
    return State().status;
}

void ClearProgramEnd()
{
    State() = {};
}

} // namespace corvane
