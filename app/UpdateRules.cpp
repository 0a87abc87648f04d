/*
 * Parses configuration numbers and turns an update period given in minutes into timer
 * milliseconds. Neither function overflows on any input.
 */
#include "app/UpdateRules.h"

#include "platform/win/Timer.h"

#include <cctype>

namespace tavrin::app {

// For example, "  -12abc" skips the blanks, reads the sign and stops at 'a', giving -12; text with
// no digit gives 0.
long long ConfigNumber64(const CString& text)
{
    const char* p = text.GetString();
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // Far beyond the longest period, and far from overflowing.
    constexpr long long kCap = 1LL << 40;
    long long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        value = value >= kCap ? kCap : value * 10 + (*p - '0');
    return negative ? -value : value;
}

// Dividing the timer maximum by 60000 first means the product below can never exceed that maximum;
// for example, 30 minutes gives 1,800,000 ms.
bool UpdatePeriodMs(long long minutes, UINT& ms)
{
    constexpr long long kMinuteMs = 60000;
    if (minutes <= 0 || minutes > static_cast<long long>(USER_TIMER_MAXIMUM) / kMinuteMs)
        return false;
    ms = static_cast<UINT>(minutes * kMinuteMs);
    return true;
}

} // namespace tavrin::app
