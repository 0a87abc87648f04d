/*
 * Both queries pass the held handle to the toolkit's draw helpers, which do the work.
 */
#include "toolkit/commandbars/services/XTPTransparentBitmap.h"

#include "toolkit/controls/common/XTDrawHelpers.h"

COLORREF CXTPTransparentBitmap::GetTransparentColor() const
{
    return XTGetBitmapCornerColor(m_hBitmap);
}

HICON CXTPTransparentBitmap::ConvertToIcon() const
{
    return XTCreateIconFromBitmap(m_hBitmap);
}
