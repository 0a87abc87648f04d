/*
 * Builds GDI bitmaps, icons and cursors from a module's resources, and draws the system's IDI_
 * icons when the presenter has no stock picture. LoadImageA checks its arguments and sends bitmaps
 * to LoadBitmapImage. It sends icons and cursors to LoadIconImage, optionally through g_shared.
 * LoadIconImage picks a group entry with ChooseIconImage, parses the packed DIB, decodes it to
 * top-first ARGB plus a mask, scales it and hands it to MakeIcon. Each icon it makes is recorded
 * in g_origins, so LoadIconLike can load the same resource again at another size. g_sharedLock is
 * held during a whole load, which takes g_originLock inside it; never take them in the other
 * order.
 */
#include "platform/win/ResourceImage.h"

#include "platform/gdi/DibFormat.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Icon.h"
#include "platform/win/Presenter.h"
#include "platform/win/SystemProfile.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace tavrin::win {

namespace {

// Little-endian reads of resource bytes, whatever the host order; Le32 of bytes 28 00 00 00 is 40.
uint32_t Le16(const BYTE* p) { return p[0] | (uint32_t(p[1]) << 8); }
uint32_t Le32(const BYTE* p) { return Le16(p) | (Le16(p + 2) << 16); }

// A packed DIB within size bytes: its layout, header bytes and rows. The
// icon form holds the image and its mask in twice the height.
struct PackedDib {
    DibLayout layout;
    std::vector<BYTE> info; // header and colour table, the height made single for icons
    // Points into the resource's own bytes; it is valid only as long as that data is.
    const BYTE* bits = nullptr;
    // Set only for icons: a 1-bit mask, most significant bit first, rows padded to 4 bytes.
    const BYTE* mask = nullptr;
    size_t maskStride = 0;
};

// Copies just a BITMAPINFOHEADER's worth of the written header and marks it as that size, so
// longer headers parse as the short form. The colour table is then taken from after the header's
// written length. Every read is checked against size, and any overrun returns false.
bool ParsePacked(const BYTE* data, DWORD size, bool icon, PackedDib& out)
{
    if (!data || size < sizeof(BITMAPINFOHEADER))
        return false;
    const uint32_t headerSize = Le32(data);
    if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > size)
        return false;
    BITMAPINFOHEADER header;
    std::memcpy(&header, data, sizeof header);
    header.biSize = sizeof header;
    // A table longer than the depth allows is rejected; a 4-bit image may list at most 16 colours.
    if (header.biBitCount <= 8 && header.biClrUsed > (1u << header.biBitCount))
        return false;
    if (icon) {
        // An icon's stored height covers the image and its mask; a 32x64 header gives 32 rows of
        // each. biSizeImage is cleared because its stored value counts both halves.
        if (header.biHeight <= 0 || header.biHeight % 2)
            return false;
        header.biHeight /= 2;
        header.biSizeImage = 0;
    }
    // The colour table follows the header as written (which may be longer).
    const size_t colours = header.biBitCount <= 8 ? (header.biClrUsed ? header.biClrUsed : (1u << header.biBitCount))
                                                  : (header.biCompression == BI_BITFIELDS ? 3 : 0);
    const size_t tableBytes = colours * 4;
    if (headerSize + tableBytes > size)
        return false;
    out.info.assign(sizeof header + tableBytes, 0);
    std::memcpy(out.info.data(), &header, sizeof header);
    std::memcpy(out.info.data() + sizeof header, data + headerSize, tableBytes);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(out.info.data());
    if (!ParseDibInfo(info, DIB_RGB_COLORS, out.layout))
        return false;
    if (icon && out.layout.topDown)
        return false;
    size_t at = headerSize + tableBytes;
    const size_t image = out.layout.ImageSize();
    // Written as size - at so the sum cannot overflow; the table check above already keeps at
    // within size.
    if (image > size - at)
        return false;
    out.bits = data + at;
    at += image;
    if (icon) {
        // For example, width 20 gives (20+31)/32*4 = 4 bytes a row, and width 48 gives 8.
        out.maskStride = ((size_t(out.layout.width) + 31) / 32) * 4;
        if (out.maskStride * size_t(out.layout.height) > size - at)
            return false;
        out.mask = data + at;
    }
    return true;
}

// ARGB pixels, top row first; mask 1 where transparent.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
    std::vector<uint8_t> mask;
    // True only when a 32-bit image has some pixel with a nonzero alpha byte.
    bool alpha = false;
};

// StorageRow maps each output row to its stored row, so the result is top row first. The mask
// shares that stored row index. Mask bit x is bit 7 - x%8 of byte x/8; x = 10 reads byte 1, shift
// 5.
Pixels DecodeIcon(const PackedDib& dib)
{
    Pixels p;
    p.width = dib.layout.width;
    p.height = dib.layout.height;
    p.argb.resize(size_t(p.width) * size_t(p.height));
    p.mask.resize(p.argb.size());
    for (int y = 0; y < p.height; ++y) {
        const int row = dib.layout.StorageRow(y);
        uint32_t* out = &p.argb[size_t(y) * size_t(p.width)];
        DecodeDibRow(dib.layout, dib.bits + size_t(row) * dib.layout.stride, out);
        const BYTE* m = dib.mask + size_t(row) * dib.maskStride;
        for (int x = 0; x < p.width; ++x) {
            p.mask[size_t(y) * size_t(p.width) + size_t(x)] = (m[x / 8] >> (7 - x % 8)) & 1;
            if (dib.layout.bitsPerPixel == 32)
                p.alpha |= (out[x] >> 24) != 0;
        }
    }
    // Without real alpha, the alpha bytes are zeroed so that only the mask decides transparency.
    if (!p.alpha)
        for (uint32_t& v : p.argb)
            v &= 0x00FFFFFFu;
    return p;
}

// Nearest-neighbour scaling that needs no blending of mask bits. Growing 16 rows to 32 maps row 5
// to 5*16/32 = 2. When the size is unchanged, it returns a copy.
Pixels Scale(const Pixels& src, int width, int height)
{
    if (width == src.width && height == src.height)
        return src;
    Pixels out;
    out.width = width;
    out.height = height;
    out.alpha = src.alpha;
    out.argb.resize(size_t(width) * size_t(height));
    out.mask.resize(out.argb.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t from = size_t(y * src.height / height) * size_t(src.width) + size_t(x * src.width / width);
            out.argb[size_t(y) * size_t(width) + size_t(x)] = src.argb[from];
            out.mask[size_t(y) * size_t(width) + size_t(x)] = src.mask[from];
        }
    return out;
}

// The negative height makes the 32-bit section top-down, so its rows line up with Pixels one for
// one; bits receives the pixel memory.
HBITMAP TopDownSection(int width, int height, void** bits)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

// The mask is written as 32-bit pixels, white where transparent and black elsewhere. The function
// returns null if either section cannot be made. Both sections are deleted on every path.
HICON MakeIcon(const Pixels& p, bool icon, POINT hotspot)
{
    void* colourBits = nullptr;
    void* maskBits = nullptr;
    HBITMAP colour = TopDownSection(p.width, p.height, &colourBits);
    HBITMAP mask = TopDownSection(p.width, p.height, &maskBits);
    HICON result = nullptr;
    if (colour && mask) {
        std::memcpy(colourBits, p.argb.data(), p.argb.size() * 4);
        auto* m = static_cast<uint32_t*>(maskBits);
        for (size_t i = 0; i < p.mask.size(); ++i)
            m[i] = p.mask[i] ? 0x00FFFFFFu : 0;
        // Finishes pending GDI work on the sections before they are read.
        GdiFlush();
        ICONINFO info{icon ? TRUE : FALSE, DWORD(hotspot.x), DWORD(hotspot.y), mask, colour};
        result = CreateIconIndirect(&info);
    }
    if (colour)
        DeleteObject(colour);
    if (mask)
        DeleteObject(mask);
    return result;
}

// The shared loads: one handle per module, type, name and size.
std::mutex g_sharedLock;
// The name goes through NameKey, so an ordinal and a string name give different keys. An entry
// whose handle IconFromHandle no longer knows is loaded again.
std::map<std::tuple<HMODULE, UINT, std::string, int, int>, HANDLE> g_shared;

// Ordinal 5 becomes "#5"; a string name is kept as written.
std::string NameKey(LPCSTR name)
{
    return IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name)) : std::string(name);
}

// Where each icon loaded from a resource came from, so that the desktop can
// have it again in the sizes it shows (handles are never reused).
struct IconOrigin {
    HMODULE module;
    std::string name; // NameKey
};
std::mutex g_originLock;
std::map<HICON, IconOrigin> g_origins;

// Reverses NameKey: "#5" becomes MAKEINTRESOURCEA(5), and any other key passes its own characters.
LPCSTR NameOfKey(const std::string& key)
{
    return key[0] == '#' ? MAKEINTRESOURCEA(std::atoi(key.c_str() + 1)) : key.c_str();
}

HANDLE LoadIconImage(HMODULE module, LPCSTR name, bool cursor, int cx, int cy, UINT flags)
{
    const ResourceEntry* group = FindResourceEntry(module, name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON);
    if (!group)
        return nullptr;
    // LR_DEFAULTSIZE fills in only the dimensions given as 0.
    if (flags & LR_DEFAULTSIZE) {
        if (!cx)
            cx = GetSystemMetrics(cursor ? SM_CXCURSOR : SM_CXICON);
        if (!cy)
            cy = GetSystemMetrics(cursor ? SM_CYCURSOR : SM_CYICON);
    }
    const int index = ChooseIconImage(group->data, group->size, cursor, cx, cy);
    if (index < 0) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // Group entries are 14 bytes after a 6-byte header, and each entry's image id is at offset 12.
    // Index 2 reads bytes 46 and 47, which ChooseIconImage has already bounded.
    const WORD imageId = static_cast<WORD>(Le16(group->data + 6 + 14 * size_t(index) + 12));
    const ResourceEntry* image = FindResourceEntry(module, MAKEINTRESOURCEA(imageId), cursor ? RT_CURSOR : RT_ICON);
    if (!image)
        return nullptr;
    const BYTE* data = image->data;
    DWORD size = image->size;
    POINT hotspot{0, 0};
    // A cursor image begins with two 16-bit hotspot words before its DIB.
    if (cursor) {
        if (size < 4)
            return nullptr;
        hotspot = POINT{LONG(Le16(data)), LONG(Le16(data + 2))};
        data += 4;
        size -= 4;
    }
    PackedDib dib;
    if (!ParsePacked(data, size, true, dib)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    Pixels pixels = DecodeIcon(dib);
    // A dimension of 0 keeps the image's own size.
    const int width = cx ? cx : pixels.width;
    const int height = cy ? cy : pixels.height;
    if (width != pixels.width || height != pixels.height) {
        // The hotspot scales with the image: 10 in a 32-pixel cursor becomes 15 at 48.
        hotspot.x = hotspot.x * width / pixels.width;
        hotspot.y = hotspot.y * height / pixels.height;
        pixels = Scale(pixels, width, height);
    }
    HICON made = MakeIcon(pixels, !cursor, hotspot);
    // Only icons are recorded; LoadIconLike never needs cursors.
    if (made && !cursor) {
        std::lock_guard<std::mutex> lock(g_originLock);
        // Icons loaded and destroyed again and again leave no trail.
        if (g_origins.size() >= 1024)
            std::erase_if(g_origins, [](const auto& entry) { return !IconFromHandle(entry.first); });
        g_origins[made] = IconOrigin{module, NameKey(name)};
    }
    return made;
}

// LR_CREATEDIBSECTION copies the rows into a section of the resource's own format. Otherwise the
// rows are converted into a 32-bit device bitmap. No other flag changes the result.
HANDLE LoadBitmapImage(HMODULE module, LPCSTR name, UINT flags)
{
    const ResourceEntry* e = FindResourceEntry(module, name, RT_BITMAP);
    if (!e)
        return nullptr;
    PackedDib dib;
    if (!ParsePacked(e->data, e->size, false, dib)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.info.data());
    const int height = dib.layout.height;
    if (flags & LR_CREATEDIBSECTION) {
        void* bits = nullptr;
        HBITMAP section = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (section && bits)
            std::memcpy(bits, dib.bits, dib.layout.ImageSize());
        return section;
    }
    HBITMAP bitmap = CreateBitmap(dib.layout.width, height, 1, 32, nullptr);
    // A conversion that does not deliver every row discards the bitmap instead of returning a
    // partial one.
    if (bitmap && SetDIBits(nullptr, bitmap, 0, UINT(height), dib.bits, info, DIB_RGB_COLORS) != height) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

// The system's icons, drawn once: a circle or triangle with a mark.
HICON SystemIcon(UINT id)
{
    static std::mutex lock;
    // Keyed by presenter as well as id, so switching presenters does not reuse another presenter's
    // icons.
    static std::map<std::pair<UINT, const void*>, HICON> icons;
    std::lock_guard<std::mutex> guard(lock);
    // The desktop's own pictures where it has them, else our drawings.
    const display::Presenter* presenter = &display::GetPresenter();
    auto it = icons.find({id, presenter});
    // A cached icon is returned only while its handle is still live.
    if (it != icons.end() && IconFromHandle(it->second))
        return it->second;
    if (HICON desktop = display::GetPresenter().StockIcon(id, GetSystemMetrics(SM_CXICON))) {
        icons[{id, presenter}] = desktop;
        return desktop;
    }
    constexpr int n = 32;
    Pixels p;
    p.width = p.height = n;
    p.argb.assign(n * n, 0);
    p.mask.assign(n * n, 1);
    auto put = [&](int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < n && y < n) {
            p.argb[size_t(y * n + x)] = c;
            p.mask[size_t(y * n + x)] = 0;
        }
    };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // dx and dy are doubled offsets from the centre 15.5, ranging over -31..31. The disc
            // radius of 29 is therefore 14.5 pixels.
            const int dx = 2 * x - 31, dy = 2 * y - 31;
            const bool disc = dx * dx + dy * dy <= 29 * 29;
            switch (id) {
            case 32513: // error: red disc, white cross
                if (disc) {
                    const bool cross = (std::abs(dx - dy) <= 3 || std::abs(dx + dy) <= 3) && std::abs(dx) < 16;
                    put(x, y, cross ? 0xFFFFFF : 0xD00000);
                }
                break;
            case 32514: // question: blue disc, white mark
            case 32516: // information: blue disc, white bar and dot
                if (disc) {
                    const bool stem = std::abs(dx) <= 3;
                    const bool hook = dy >= -16 && dy <= 4 && std::abs(dx * dx + (dy + 6) * (dy + 6) - 100) <= 30 &&
                                      !(dx < 0 && dy > -6);
                    const bool mark = id == 32516 ? stem && (dy > -6 || (dy >= -16 && dy <= -10))
                                                  : (stem && dy >= 10 && dy <= 16) || hook;
                    put(x, y, mark ? 0xFFFFFF : 0x1040C0);
                }
                break;
            case 32515: // warning: yellow triangle, black bar and dot
                // The triangle's half-width in doubled units grows from 0 at y = 2 to 31 at y =
                // 29; y = 15 allows 13*31/27 = 14.
                if (y >= 2 && y <= 29 && std::abs(dx) <= (y - 2) * 31 / 27)
                    put(x, y,
                        std::abs(dx) <= 2 && ((y >= 10 && y <= 20) || (y >= 23 && y <= 26)) ? 0x000000 : 0xF0D000);
                break;
            default: // application and the rest: a window with a blue title
                if (x >= 2 && x <= 29 && y >= 4 && y <= 27)
                    put(x, y, (x == 2 || x == 29 || y == 4 || y == 27) ? 0x000000 : y <= 9 ? 0x000080 : 0xFFFFFF);
                break;
            }
        }
    HICON icon = MakeIcon(p, true, POINT{0, 0});
    icons[{id, presenter}] = icon;
    return icon;
}

} // namespace

// The directory must have reserved word 0, type 1 for icons or 2 for cursors, and a nonzero count
// of 14-byte entries inside size. A cursor entry stores 16-bit width and doubled height; an icon's
// width or height byte of 0 means 256. The distance is the sum of the absolute width and height
// differences, and a requested 0 matches any size. For 32x32 with entries 16 and 48, both are 32
// away, so 48 wins as the larger.
int ChooseIconImage(const BYTE* group, DWORD size, bool cursor, int cx, int cy)
{
    if (!group || size < 6 || Le16(group) != 0 || Le16(group + 2) != (cursor ? 2u : 1u))
        return -1;
    const uint32_t count = Le16(group + 4);
    if (count == 0 || size < 6 + 14 * size_t(count))
        return -1;
    int best = -1;
    long bestDistance = 0;
    int bestWidth = 0, bestBits = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const BYTE* e = group + 6 + 14 * size_t(i);
        int width, height, bits;
        if (cursor) {
            width = int(Le16(e));
            height = int(Le16(e + 2)) / 2;
            bits = int(Le16(e + 6));
        } else {
            width = e[0] ? e[0] : 256;
            height = e[1] ? e[1] : 256;
            bits = int(Le16(e + 6));
        }
        if (cx == 0 && cy == 0)
            return 0; // the first image, at its own size
        const long distance = std::labs(long(width) - (cx ? cx : width)) + std::labs(long(height) - (cy ? cy : height));
        // Nearest first; then the larger (shrinking looks better), then the deeper.
        if (best < 0 || distance < bestDistance || (distance == bestDistance && width > bestWidth) ||
            (distance == bestDistance && width == bestWidth && bits > bestBits)) {
            best = int(i);
            bestDistance = distance;
            bestWidth = width;
            bestBits = bits;
        }
    }
    return best;
}

// The origin is copied and the lock released before loading again. LoadImageA can reach
// LoadIconImage, which locks g_originLock itself and would otherwise block on it.
HICON LoadIconLike(HICON icon, int size)
{
    IconOrigin origin;
    {
        std::lock_guard<std::mutex> lock(g_originLock);
        auto it = g_origins.find(icon);
        if (it == g_origins.end())
            return nullptr;
        origin = it->second;
    }
    return static_cast<HICON>(
        LoadImageA(origin.module, NameOfKey(origin.name), IMAGE_ICON, size, size, LR_SHARED));
}

HCURSOR LoadResourceCursor(HMODULE module, LPCSTR name)
{
    // Loads at the system cursor size through the shared cache.
    return static_cast<HCURSOR>(LoadImageA(module, name, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

} // namespace tavrin::win

using namespace tavrin::win;

HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name)
{
    // Without flags, the result is always a 32-bit device bitmap.
    return static_cast<HBITMAP>(LoadImageA(module, name, IMAGE_BITMAP, 0, 0, 0));
}

// Loading from files, negative sizes and types above IMAGE_CURSOR are refused. Bitmaps are never
// shared. The shared key uses cx and cy as passed, so a request for 0x0 and one for 32x32 are
// cached apart even when they resolve to the same size. The lock spans the load, so two threads
// asking for one key get one handle.
HANDLE LoadImageA(HINSTANCE module, LPCSTR name, UINT type, int cx, int cy, UINT flags)
{
    if (!name || (flags & LR_LOADFROMFILE) || cx < 0 || cy < 0 || type > IMAGE_CURSOR) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (type == IMAGE_BITMAP)
        return LoadBitmapImage(module, name, flags);
    if (!(flags & LR_SHARED))
        return LoadIconImage(module, name, type == IMAGE_CURSOR, cx, cy, flags);
    const auto key = std::make_tuple(ResourceModule(module), type, NameKey(name), cx, cy);
    std::lock_guard<std::mutex> lock(g_sharedLock);
    auto it = g_shared.find(key);
    if (it != g_shared.end() && tavrin::IconFromHandle(static_cast<HICON>(it->second)))
        return it->second;
    HANDLE loaded = LoadIconImage(module, name, type == IMAGE_CURSOR, cx, cy, flags);
    if (loaded)
        g_shared[key] = loaded;
    return loaded;
}

HICON LoadIconA(HINSTANCE module, LPCSTR name)
{
    // A null module accepts only the ordinals 32512 through 32518; ids without a case of their own
    // are drawn as the window picture.
    if (!module) {
        if (!IS_INTRESOURCE(name))
            return nullptr;
        const UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
        if (id < 32512 || id > 32518)
            return nullptr;
        return SystemIcon(id);
    }
    return static_cast<HICON>(LoadImageA(module, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}
