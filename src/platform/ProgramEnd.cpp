#include "platform/ProgramEnd.h"

#include <cstdlib>

namespace corvane {

namespace {

ProgramEndHandler &Handler()
{
    static ProgramEndHandler handler;
    return handler;
}

} // namespace

void EndProgram(int status)
{
    if (Handler()) {
        Handler()(status);
        return;
    }
    std::exit(status);
}

ProgramEndHandler SetProgramEndHandler(ProgramEndHandler handler)
{
    ProgramEndHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

} // namespace corvane
