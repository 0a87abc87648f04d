/*
 * Finds the panel a monitor's work area leaves free, taking the widest strip along any edge, and
 * reads a framed window's kind and buttons from its style bits.
 */
#include "platform/display/Desktop.h"

#include "platform/win/Window.h"

namespace tavrin::display {

TaskbarPlace TaskbarFromWorkArea(const RECT& monitor, const RECT& work)
{
    struct Strip {
        UINT edge;
        LONG size;
        RECT rect;
    };
    // ABE_ values: left 0, top 1, right 2, bottom 3.
    const Strip strips[] = {
        {3, monitor.bottom - work.bottom, RECT{monitor.left, work.bottom, monitor.right, monitor.bottom}},
        {1, work.top - monitor.top, RECT{monitor.left, monitor.top, monitor.right, work.top}},
        {0, work.left - monitor.left, RECT{monitor.left, monitor.top, work.left, monitor.bottom}},
        {2, monitor.right - work.right, RECT{work.right, monitor.top, monitor.right, monitor.bottom}},
    };
    const Strip* best = nullptr;
    // Only a strictly wider strip replaces the best one, so ties go to the earlier entry: bottom,
    // then top, left, right. A 1080-high monitor whose work area ends at 1040 gives a bottom strip
    // of 40.
    for (const Strip& s : strips)
        if (s.size > 0 && (!best || s.size > best->size))
            best = &s;
    // With no positive strip, the default stays: bottom edge, empty rectangle.
    TaskbarPlace place;
    if (best) {
        place.edge = best->edge;
        place.rect = best->rect;
    }
    return place;
}

FrameHints FrameHintsOf(LONG style, bool owned)
{
    FrameHints hints;
    // An owned or pop-up window counts as a dialog only if it cannot be minimised.
    hints.dialog = (owned || (style & WS_POPUP)) && !(style & WS_MINIMIZEBOX);
    hints.minimize = style & WS_MINIMIZEBOX;
    hints.maximize = style & WS_MAXIMIZEBOX;
    hints.resize = style & WS_THICKFRAME;
    hints.close = style & WS_SYSMENU;
    return hints;
}

} // namespace tavrin::display
