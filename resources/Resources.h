// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace corvane {

// Registers the pictures; a static library's resources are not registered
// by themselves. Safe to call more than once.
void InitResources();

} // namespace corvane
