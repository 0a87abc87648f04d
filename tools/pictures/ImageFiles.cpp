/*
 * Encodes Image values as a 24-bit BMP or a multi-size ICO in memory and writes each to disk.
 * Put16 and Put32 append little-endian integers, and InfoHeader appends the 40-byte info header
 * that both formats share. Each writer builds the whole file in one string, bottom row first, then
 * passes it to WriteFile.
 */
#include "tools/pictures/Pictures.h"

#include <filesystem>
#include <fstream>

namespace tavrin::pictures {

namespace {

// Appends the low 16 bits, least significant byte first: 0x1234 becomes the bytes 0x34, 0x12.
void Put16(std::string& out, uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// In order: header size, width, height, one plane, bits per pixel, no compression, image size, the
// two resolutions, then zero colours used and important.
void InfoHeader(std::string& out, int width, int height, int bits, uint32_t imageBytes)
{
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(bits));
    Put32(out, 0); // BI_RGB
    Put32(out, imageBytes);
    Put32(out, 2835); // 72 dpi
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
}

// Written beside and renamed over, so a failed run leaves no half file.
bool WriteFile(const std::string& path, const std::string& bytes)
{
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush())
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

} // namespace

bool WriteBitmap24(const std::string& path, const Image& image)
{
    // Rows are padded to a multiple of 4 bytes: width 21 gives 63 bytes, padded to 64.
    const uint32_t stride = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
    const uint32_t bytes = stride * static_cast<uint32_t>(image.height);
    std::string out = "BM";
    Put32(out, 14 + 40 + bytes);
    Put32(out, 0);
    Put32(out, 14 + 40);
    InfoHeader(out, image.width, image.height, 24, bytes);
    // Rows go bottom first, and each pixel's low three bytes give blue, green and red.
    for (int y = image.height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = image.pixels[static_cast<size_t>(y) * image.width + x];
            row += static_cast<char>(p & 0xFF);
            row += static_cast<char>((p >> 8) & 0xFF);
            row += static_cast<char>((p >> 16) & 0xFF);
        }
        row.resize(stride, '\0');
        out += row;
    }
    return WriteFile(path, out);
}

bool WriteIcon(const std::string& path, const std::vector<Image>& sizes)
{
    std::vector<std::string> images;
    for (const Image& image : sizes) {
        // The mask has one bit per pixel, with rows padded to 4 bytes: width 21 needs 4 bytes a
        // row.
        const uint32_t maskStride = ((static_cast<uint32_t>(image.width) + 31) / 32) * 4;
        const uint32_t colourBytes = static_cast<uint32_t>(image.width * image.height) * 4;
        const uint32_t maskBytes = maskStride * static_cast<uint32_t>(image.height);
        std::string dib;
        // The height is doubled because the image holds the colour rows and then the mask rows.
        InfoHeader(dib, image.width, image.height * 2, 32, colourBytes + maskBytes);
        for (int y = image.height - 1; y >= 0; --y)
            for (int x = 0; x < image.width; ++x)
                Put32(dib, image.pixels[static_cast<size_t>(y) * image.width + x]);
        // The mask: transparent where nothing covers the pixel.
        for (int y = image.height - 1; y >= 0; --y) {
            std::string row(maskStride, '\0');
            // Bit 0x80 is a byte's leftmost pixel: x = 9 sets 0x40 in byte 1.
            for (int x = 0; x < image.width; ++x)
                if ((image.pixels[static_cast<size_t>(y) * image.width + x] >> 24) == 0)
                    row[static_cast<size_t>(x / 8)] = static_cast<char>(row[static_cast<size_t>(x / 8)] | (0x80 >> (x % 8)));
            dib += row;
        }
        images.push_back(std::move(dib));
    }
    std::string out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(sizes.size()));
    // The first image starts after the 6-byte header and all 16-byte entries, and each image's
    // size then advances the offset.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        // A byte holds at most 255, so a size of 256 is written as 0.
        out += static_cast<char>(sizes[i].width >= 256 ? 0 : sizes[i].width);
        out += static_cast<char>(sizes[i].height >= 256 ? 0 : sizes[i].height);
        out += '\0'; // colours
        out += '\0';
        Put16(out, 1);
        Put16(out, 32);
        Put32(out, static_cast<uint32_t>(images[i].size()));
        Put32(out, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const std::string& image : images)
        out += image;
    return WriteFile(path, out);
}

} // namespace tavrin::pictures
