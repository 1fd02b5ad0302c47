/*
 * Passes the command line to RunCorvane and returns its status as the program's exit code.
 */
#include "app/StartUp.h"

int main(int argc, char **argv)
{
    return corvane::RunCorvane(argc, argv);
}
