// DrawFrameControl: classic buttons, caption buttons, scroll arrows and menu
// marks, built from edges and the symbol glyphs.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSystemColors.h"
#include "platform/gdi/MarlettGlyphs.h"
#include "platform/gdi/Painter.h"
#include "platform/gdi/Raster.h"

using namespace tavrin;
namespace sc = tavrin::syscolor;

namespace {

void SymbolGlyph(HDC hdc, const RECT& r, char32_t code, COLORREF color, int dx = 0)
{
    auto dc = DcFromHandle(hdc);
    // The glyph's em is the shorter side less 4. Below 4 nothing is drawn.
    int em = std::min(r.right - r.left, r.bottom - r.top) - 4;
    if (!dc || em < 4)
        return;
    tavrin::Glyph g;
    RenderSymbolGlyph(code, em, g);
    Painter painter(*dc);
    uint32_t pixel = painter.ColorPixel(color);
    // dx moves the glyph down as well as right; both Button's pushed offset and the embossed copy
    // rely on that.
    int x0 = r.left + (r.right - r.left - g.width) / 2 + dx, y0 = r.top + (r.bottom - r.top - g.height) / 2 + dx;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.coverage[size_t(y * g.width + x)] >= 128) {
                POINT p = dc->ToSurface(x0 + x, y0 + y);
                painter.Plot(p.x, p.y, pixel, R2_COPYPEN);
            }
}

// The tick of a checked box: the classic 7 x 7 mark, centred in the box's
// inside and grown in whole steps for larger boxes.
void CheckTick(HDC hdc, const RECT& r, COLORREF color)
{
    static const char* const kTick[7] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...",
                                         "..#...."};
    auto dc = DcFromHandle(hdc);
    const int side = std::min(r.right - r.left, r.bottom - r.top);
    // The 7 x 7 mark grows by side / 9, at least 1. For a side of 20, step is 2, so a 14 x 14 mark
    // sits 3 pixels in from each edge.
    const int step = std::max(1, side / 9);
    if (!dc || side < 7)
        return;
    Painter painter(*dc);
    const uint32_t pixel = painter.ColorPixel(color);
    const int x0 = r.left + (r.right - r.left - 7 * step) / 2, y0 = r.top + (r.bottom - r.top - 7 * step) / 2;
    for (int y = 0; y < 7 * step; ++y)
        for (int x = 0; x < 7 * step; ++x)
            if (kTick[y / step][x / step] == '#') {
                POINT p = dc->ToSurface(x0 + x, y0 + y);
                painter.Plot(p.x, p.y, pixel, R2_COPYPEN);
            }
}

void Fill(HDC hdc, const RECT& r, COLORREF color)
{
    HBRUSH b = CreateSolidBrush(color);
    FillRect(hdc, &r, b);
    DeleteObject(b);
}

void Button(HDC hdc, RECT r, UINT state, char32_t glyph)
{
    // A checked button is drawn pushed as well.
    bool pushed = (state & (DFCS_PUSHED | DFCS_CHECKED)) != 0;
    if (state & DFCS_FLAT) {
        DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT | BF_FLAT | BF_ADJUST | BF_MIDDLE);
    } else {
        // BF_ADJUST shrinks r to the inside of the edge, so the glyph below is centred in the
        // face.
        DrawEdge(hdc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE | (pushed ? BF_SOFT : 0));
    }
    if (!glyph)
        return;
    int shift = pushed ? 1 : 0;
    // The disabled look is embossed: a highlight copy one pixel down and right, then the shadow
    // copy drawn over it.
    if (state & DFCS_INACTIVE) {
        SymbolGlyph(hdc, r, glyph, GdiSysColor(sc::kHilight), shift + 1);
        SymbolGlyph(hdc, r, glyph, GdiSysColor(sc::kShadow), shift);
    } else {
        SymbolGlyph(hdc, r, glyph, GdiSysColor(sc::kButtonText), shift);
    }
}

} // namespace

BOOL DrawFrameControl(HDC hdc, LPRECT rect, UINT type, UINT state)
{
    if (!DcFromHandle(hdc) || !rect)
        return FALSE;
    RECT r = *rect;
    // The low byte of state picks the kind. The flags tested elsewhere (pushed, checked, inactive,
    // flat, adjust) live above it.
    UINT kind = state & 0xFF;
    switch (type) {
    case DFC_BUTTON:
        // Push is tested first, then the radio bits. Every other button kind is drawn as a check
        // box.
        if (kind & DFCS_BUTTONPUSH) {
            Button(hdc, r, state, 0);
        } else if (kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE)) {
            // The radio circle is drawn in a square of the shorter side, at the rectangle's
            // top-left.
            int side = std::min(r.right - r.left, r.bottom - r.top);
            RECT box{r.left, r.top, r.left + side, r.top + side};
            HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
            HBRUSH face = CreateSolidBrush(GdiSysColor((state & DFCS_INACTIVE) ? sc::kFace : sc::kWindow));
            HGDIOBJ oldBrush = SelectObject(hdc, face);
            Ellipse(hdc, box.left, box.top, box.right, box.bottom);
            // The old brush and pen are put back before the face brush is deleted, because GDI
            // will not delete an object still selected into a DC.
            SelectObject(hdc, oldBrush);
            DeleteObject(face);
            SelectObject(hdc, oldPen);
            if (state & DFCS_CHECKED)
                SymbolGlyph(hdc, box, U'h', GdiSysColor(sc::kWindowText));
        } else {
            DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST | ((state & DFCS_FLAT) ? BF_FLAT : 0));
            Fill(hdc, r, GdiSysColor((state & (DFCS_INACTIVE | DFCS_PUSHED)) ? sc::kFace : sc::kWindow));
            if (state & DFCS_CHECKED)
                CheckTick(hdc, r, GdiSysColor((state & DFCS_INACTIVE) ? sc::kShadow : sc::kWindowText));
        }
        break;
    case DFC_CAPTION: {
        static const char32_t glyphs[] = {U'r', U'0', U'1', U'2', U's'};
        // Only kinds 0 to 4 have a caption glyph. Any other kind gets a plain raised button.
        Button(hdc, r, state, kind < 5 ? glyphs[kind] : 0);
        break;
    }
    case DFC_SCROLL: {
        // Scroll kinds are matched by equality, and combo box shares the down glyph. Any other
        // kind falls to the last glyph in the table.
        char32_t glyph = kind == DFCS_SCROLLUP ? U'5' : kind == DFCS_SCROLLDOWN || kind == DFCS_SCROLLCOMBOBOX ? U'6'
                       : kind == DFCS_SCROLLLEFT ? U'3' : kind == DFCS_SCROLLRIGHT ? U'4' : U'o';
        // The size grip, unlike the arrows, is tested by bit. It is drawn flat on the face colour
        // rather than as a button.
        if (kind & (DFCS_SCROLLSIZEGRIP | DFCS_SCROLLSIZEGRIPRIGHT)) {
            Fill(hdc, r, GdiSysColor(sc::kFace));
            SymbolGlyph(hdc, r, U'o', GdiSysColor(sc::kShadow));
        } else {
            Button(hdc, r, state, glyph);
        }
        break;
    }
    case DFC_MENU:
    case DFC_POPUPMENU: {
        char32_t glyph = kind == DFCS_MENUCHECK ? U'a' : kind == DFCS_MENUBULLET ? U'h' : U'8';
        // Menu marks use fixed black on white, not the system colours.
        Fill(hdc, r, RGB(255, 255, 255));
        SymbolGlyph(hdc, r, glyph, RGB(0, 0, 0));
        break;
    }
    default:
        // An unknown type fails and leaves the caller's rectangle untouched.
        return FALSE;
    }
    // The shrink is applied only after drawing: the drawing above used the local copy r at full
    // size.
    if (state & DFCS_ADJUSTRECT)
        *rect = RECT{rect->left + 2, rect->top + 2, rect->right - 2, rect->bottom - 2};
    return TRUE;
}
