// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace corvane {

// One button of the frame's toolbar: it runs a menu command, whose key its
// tooltip names.
struct FrameButton {
    const char *name;
    const char *picture; // a resource, else the button's text
    const char *toolTip; // without the key
    const char *command; // the menu item's object name
    int x;               // in dialog units; all sit one unit down
    int width;
    bool posted;   // runs after the click, as the menu item would
    bool fitsText; // as wide as its text needs
};

} // namespace corvane
