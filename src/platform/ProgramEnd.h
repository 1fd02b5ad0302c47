// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace corvane {

// Every deliberate end of the program goes through here. It does not end
// the process from inside a call: it asks the application's event loops to
// return with the status (a nested loop, as a modal window's, returns at
// once, and so does one started later), and the entry routine returns it,
// so that every destructor runs on the way. Callers must stop after it and
// return without acting further; those further up ask ProgramEnding().
// The first end asked for keeps its status.
void EndProgram(int status);
bool ProgramEnding();
int ProgramEndStatus();

// Forgets an end asked for, for a process that runs the program again (the
// tests); Qt's own loops are ready again once QCoreApplication::exec ran.
void ClearProgramEnd();

} // namespace corvane
