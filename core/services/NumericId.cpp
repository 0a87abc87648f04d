/*
 * Orders provider ids. Two numbers compare by value: leading zeros are dropped, then length
 * decides, then the digits. Numbers sort before non-numbers, and two non-numbers compare
 * byte-wise.
 */
#include "core/services/NumericId.h"

#include <string_view>

namespace tavrin {

namespace {

std::string_view Significant(std::string_view digits)
{
    size_t first = digits.find_first_not_of('0');
    // "000" gives an empty view, so it equals "0".
    return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

} // namespace

bool IsNumericId(const CString& id)
{
    std::string_view s = id.View();
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

int CompareIds(const CString& a, const CString& b)
{
    bool na = IsNumericId(a);
    bool nb = IsNumericId(b);
    if (na && nb) {
        std::string_view x = Significant(a.View());
        std::string_view y = Significant(b.View());
        // Example: "9" against "10" compares lengths 1 and 2, giving -1.
        if (x.size() != y.size())
            return x.size() < y.size() ? -1 : 1;
        // Digit strings of equal length without leading zeros compare the same way as their
        // values.
        int c = x.compare(y);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (na != nb)
        return na ? -1 : 1;
    int c = a.View().compare(b.View());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace tavrin
