#pragma once

#include <functional>

namespace corvane {

// Every deliberate end of the program goes through here. The default ends
// the process at once with the status; tests install their own handler,
// which records the call and returns, so callers must stop after it.
void EndProgram(int status);

using ProgramEndHandler = std::function<void(int status)>;
ProgramEndHandler SetProgramEndHandler(ProgramEndHandler handler);

} // namespace corvane
