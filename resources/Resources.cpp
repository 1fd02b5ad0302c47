// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitCorvaneResources()
{
    Q_INIT_RESOURCE(corvane);
}

namespace corvane {

void InitResources()
{
    static const bool done = (InitCorvaneResources(), true);
    (void)done;
}

} // namespace corvane
