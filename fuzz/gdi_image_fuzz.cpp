// The bitmap, icon and cursor loaders on hostile resources, and the PNG
// writer on whatever loads. The input: a byte of flags, the width and height
// asked for, then five parts each led by a 16-bit little-endian length: a
// bitmap, an icon group, icon image 1, a cursor group and cursor image 1. A
// load never reads past its resource; a loaded bitmap has the size its
// header gives; an icon or cursor has the size asked for (or its image's);
// everything loaded is freed again.
#include "fuzz/FuzzText.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Png.h"
#include "platform/win/ResourceImage.h"
#include "platform/win/ResourceTable.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::vector<BYTE>> Parts(const uint8_t* data, size_t size, size_t count)
{
    std::vector<std::vector<BYTE>> parts(count);
    size_t at = 0;
    for (auto& part : parts) {
        if (size - at < 2)
            break;
        size_t length = data[at] | (size_t(data[at + 1]) << 8);
        at += 2;
        length = std::min(length, size - at);
        // Each part in a block of its own, so a read past it is seen.
        part.assign(data + at, data + at + length);
        at += length;
    }
    return parts;
}

void CheckIcon(HANDLE handle, int cx, int cy)
{
    if (!handle)
        return;
    HICON icon = static_cast<HICON>(handle);
    ICONINFO info{};
    FUZZ_CHECK(GetIconInfo(icon, &info));
    BITMAP colour{};
    if (info.hbmColor) {
        FUZZ_CHECK(GetObject(info.hbmColor, sizeof colour, &colour) == sizeof colour);
        if (cx)
            FUZZ_CHECK(colour.bmWidth == cx);
        if (cy)
            FUZZ_CHECK(colour.bmHeight == cy);
        DeleteObject(info.hbmColor);
    }
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    FUZZ_CHECK(DestroyIcon(icon));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const uint8_t flags = data[0];
    // Sizes up to 63: scaling is exercised without huge pictures.
    const int cx = data[1] & 0x3F, cy = data[2] & 0x3F;
    std::vector<std::vector<BYTE>> parts = Parts(data + 3, size - 3, 5);
    auto entry = [&](WORD type, size_t part) {
        return tavrin::win::ResourceEntry{type, nullptr, 1, nullptr, parts[part].data(),
                                          static_cast<DWORD>(parts[part].size())};
    };
    const tavrin::win::ResourceEntry entries[] = {entry(2, 0), entry(14, 1), entry(3, 2), entry(12, 3), entry(1, 4)};
    HMODULE module = tavrin::win::CreateResourceModule(tavrin::win::ResourceTable{entries, 5});
    FUZZ_CHECK(module != nullptr);

    const UINT bitmapFlags = (flags & 1) ? LR_CREATEDIBSECTION : 0;
    if (HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(module, MAKEINTRESOURCEA(1), IMAGE_BITMAP, 0, 0, bitmapFlags))) {
        BITMAP info{};
        FUZZ_CHECK(GetObject(bitmap, sizeof info, &info) == sizeof info);
        const auto& header = *reinterpret_cast<const BITMAPINFOHEADER*>(parts[0].data());
        FUZZ_CHECK(info.bmWidth == header.biWidth);
        FUZZ_CHECK(info.bmHeight == (header.biHeight < 0 ? -header.biHeight : header.biHeight));
        if (flags & 2) {
            static const std::filesystem::path folder = fuzz::TempFolder("tavrin-fuzz-gdi");
            tavrin::SaveBitmapPng(bitmap, (folder / "out.png").c_str());
        }
        DeleteObject(bitmap);
    }
    const UINT iconFlags = (flags & 4) ? LR_DEFAULTSIZE : 0;
    CheckIcon(LoadImageA(module, MAKEINTRESOURCEA(1), IMAGE_ICON, cx, cy, iconFlags), cx, cy);
    CheckIcon(LoadImageA(module, MAKEINTRESOURCEA(1), IMAGE_CURSOR, cx, cy, iconFlags), cx, cy);
    tavrin::win::DestroyResourceModule(module);
    return 0;
}
