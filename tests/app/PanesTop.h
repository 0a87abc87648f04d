// Display tests of the main window: where the panes begin below the menu bar
// and the toolbars, and where a colour shows.
#pragma once

#include "platform/base/Types.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tavrin::test {

// The splitter's dark sunken edge: the first dark line down the left
// column, where the bars are light.
inline int PanesTop(const std::vector<unsigned>& shot, int cw, int ch)
{
    const int x = cw / 4 - 20;
    for (int y = 0; y < ch && x >= 0; ++y) {
        const unsigned c = shot[static_cast<size_t>(y) * cw + x];
        if ((c & 0xFF) < 160 && ((c >> 8) & 0xFF) < 160 && ((c >> 16) & 0xFF) < 160)
            return y;
    }
    return 0;
}

// The box around the pixels of the colour in a screenshot; false when none shows.
inline bool ColourBounds(const std::vector<unsigned>& shot, int cw, int ch, unsigned colour, RECT& box)
{
    box = RECT{cw, ch, -1, -1};
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
            if (shot[static_cast<size_t>(y) * cw + x] == colour) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x);
                box.bottom = std::max<LONG>(box.bottom, y);
            }
    return box.right >= 0;
}

} // namespace tavrin::test
