// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartUp.h"

// Passes the command line on; RunCorvane's status becomes the exit code.
int main(int argc, char **argv)
{
    return corvane::RunCorvane(argc, argv);
}
