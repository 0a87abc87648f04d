// What the presenter reads from the desktop and hands to the system profile:
// the panel that a work area smaller than its monitor leaves along one edge.
// What it tells the desktop of a framed window: its kind and its buttons.
#pragma once

#include "platform/base/Types.h"

namespace tavrin::display {

struct TaskbarPlace {
    UINT edge = 3;    // ABE_BOTTOM
    RECT rect{};      // empty: no panel
};

// The panel of a monitor: the widest strip the work area leaves free along
// one of its edges (bottom, top, left, right on a tie), or none.
TaskbarPlace TaskbarFromWorkArea(const RECT& monitor, const RECT& work);

// A window with a caption as the desktop is to treat it. A dialog (a pop-up
// window, or one with an owner, that cannot be minimised) is typed as one;
// the desktop offers only the buttons and edges its styles ask for, as the
// caption would show them.
struct FrameHints {
    bool dialog = false;
    bool minimize = false; // WS_MINIMIZEBOX
    bool maximize = false; // WS_MAXIMIZEBOX
    bool resize = false;   // WS_THICKFRAME
    bool close = false;    // WS_SYSMENU
};
FrameHints FrameHintsOf(LONG style, bool owned);

} // namespace tavrin::display
