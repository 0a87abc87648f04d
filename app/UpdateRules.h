// Numbers the update commands and the automatic update timer share, and the
// timer's period: minutes from the configuration turned into the window
// timer's milliseconds without overflow.
#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"

namespace tavrin::app {

// The page limit of a message update that stands for all pages.
constexpr int kAllMessagePages = 841219;

// Timer 0 of the main frame runs the timed passes.
constexpr UINT_PTR kUpdateTimerId = 0;
// The first pass after a rebuild when key 24 is set.
constexpr UINT kFirstPassDelayMs = 1000;

// A configuration number in 64 bits: an optional sign and the leading
// digits, saturating far beyond any period; 0 without a number.
long long ConfigNumber64(const CString& text);

// The timer interval for a period of that many minutes; false when the
// period is 0, negative or too long for the timer, so that none is armed.
bool UpdatePeriodMs(long long minutes, UINT& ms);

} // namespace tavrin::app
