// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/FrameButton.h"
#include "app/FrameCommand.h"

#include <span>

namespace corvane {

// The frame's menu items in their order, and its toolbar buttons.
std::span<const FrameCommand> FrameCommands();
std::span<const FrameButton> FrameButtons();
// The command of that object name, else null.
const FrameCommand *FindFrameCommand(const char *name);
// The button's tooltip, which names its command's key.
QString FrameButtonToolTip(const FrameButton &button);

} // namespace corvane
